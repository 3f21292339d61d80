# Benchmarks of the audio area.
vq_add_bench(audio_bench ${CMAKE_CURRENT_SOURCE_DIR}/audio/audio_bench.cpp)
vq_add_bench(audio_device_check ${CMAKE_CURRENT_SOURCE_DIR}/audio/audio_device_check.cpp)
vq_add_bench(movie_bench ${CMAKE_CURRENT_SOURCE_DIR}/audio/movie_bench.cpp)
