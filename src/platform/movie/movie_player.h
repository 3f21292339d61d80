#pragma once
// Inspection of playing movies (tests and benchmarks). The public interface is movie.h.
#include <cstdint>
#include <string>
#include <vector>

namespace vq::movie {

// Pictures uploaded to the movie's image so far (the first picture counts as one).
int FramesShown(int graphHandle);
// RGBA pixels of the picture shown now (empty for a handle that is not a movie).
const std::vector<std::uint8_t>* CurrentPixels(int graphHandle);
// Decoded sound frames (at the mixer's rate) waiting for room in the mixer; -1 for a handle
// that is not a movie. Bounded to 10 s of sound.
std::int64_t SoundBacklogFrames(int graphHandle);
// Seconds on the movie's clock.
double ClockSeconds(int graphHandle);

// Decodes every video frame of a movie file as fast as possible, converting each to
// RGBA and, with upload, copying it into the movie's image (the texture of the current
// backend) as playback does; returns the number of frames (benchmarks). -1 when the file
// cannot be opened.
int DecodeAllFrames(const std::string& path, int& width, int& height, bool upload = false);

}  // namespace vq::movie
