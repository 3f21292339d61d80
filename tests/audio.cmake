# Tests of the audio area.
vq_add_test(audio_mixer_test LABEL fast ${CMAKE_CURRENT_SOURCE_DIR}/audio/mixer_test.cpp)
vq_add_test(audio_sound_lists_test LABEL fast ${CMAKE_CURRENT_SOURCE_DIR}/audio/sound_lists_test.cpp)
vq_add_test(audio_movie_test LABEL fast ${CMAKE_CURRENT_SOURCE_DIR}/audio/movie_test.cpp)
vq_add_test(audio_archive_test LABEL fast ${CMAKE_CURRENT_SOURCE_DIR}/audio/archive_sound_test.cpp)
