#pragma once
// Movies played into an image. LoadGraph of a movie file (.wmv, .avi, .mpg, .mp4, ...)
// opens the movie and returns an ordinary image handle that shows its current picture:
// draw it with DrawGraphF like any image. DeleteGraph closes the movie.
//
// The picture follows the movie's audio clock (the samples the mixer has played), so
// sound and picture stay in step; a movie without sound follows the platform clock.
// Decoding happens on the game thread: GetMovieStateToGraph (which the game calls every
// frame while a movie plays) and UpdateMovies bring every playing movie's picture up to
// date. A movie that cannot be decoded is refused by LoadGraph (-1, with a log line),
// and one that fails while playing reports "not playing" from then on.
#include <string>

namespace vq {

// Loads the movie decoder's libraries in the background, starting at the first flip after
// the first picture (as the renderer's warm-up does), so that neither the first picture nor
// the first movie waits for them; the game calls it at start-up. A movie opened before the
// load has ended waits for it; without the call the first movie loads them itself.
// When they cannot be loaded, the first movie logs why and every movie is refused (LoadGraph
// gives -1, as for a broken file).
void PrepareMoviePlayback();
// True when the path names a movie file (by extension, case-insensitive).
bool IsMoviePath(const std::string& path);
// Opens a movie through the content file layer; returns an image handle showing its
// first picture, or -1. Used by LoadGraph.
int OpenMovieGraph(const std::string& path);
bool IsMovieGraph(int graphHandle);
// Closes the movie of an image handle (the image itself stays for DeleteGraph to free).
void CloseMovieGraph(int graphHandle);

// Starts (or resumes) the movie; playType DX_PLAYTYPE_BACK plays it once in the background
// (DX_PLAYTYPE_LOOP restarts it at its end). Never blocks.
int PlayMovieToGraph(int graphHandle, int playType = 1);
// Pauses picture and sound; PlayMovieToGraph resumes.
int PauseMovieToGraph(int graphHandle);
// 1 while the movie plays, 0 when paused, not started or finished (or broken), -1 for a
// handle that is not a movie. Also brings the picture up to date.
int GetMovieStateToGraph(int graphHandle);
// Movie volume 0..10000: gain = 10^((volume - 10000) / 5000), so 10000 is full level,
// 5000 is a tenth of the amplitude (-20 dB) and 0 or less is silent.
int SetMovieVolumeToGraph(int volume, int graphHandle);
// Decodes and uploads the current picture of every playing movie.
void UpdateMovies();
// Closes every movie (when all images are released).
void CloseAllMovies();

}  // namespace vq
