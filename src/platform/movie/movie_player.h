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

// FFmpeg's libraries as the movie player opens them (see ffmpeg_library.h), for tests.
// The names the game opens, from the major versions of the headers it was built with:
// libavutil, libswresample, libswscale, libavcodec, libavformat ("libavutil.so.57", ...).
std::vector<std::string> DefaultFfmpegLibraryNames();
// Opens the libraries named (in the order above) and looks up every function the player
// calls: "" when all are there, else the reason, naming the library (and function).
std::string FfmpegLoadProblem(const std::vector<std::string>& names);
// The names the next load takes (empty: the default ones); the next movie opened loads them
// and, when that fails, logs the reason once. Waits for a load in progress.
void SetFfmpegLibraryNames(const std::vector<std::string>& names);

}  // namespace vq::movie
