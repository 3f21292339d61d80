/*
 * Plays the opening movie at the BGM volume and moves to the title when the movie stops or decide
 * is pressed; the movie is paused first.
 */
#include "scenes/opening.h"

#include <cmath>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "core/scene_links.h"

namespace vq {

CMovie::CMovie(const char* path) : graph_(LoadGraph(path)) {}
CMovie::~CMovie() { DeleteGraph(graph_); }

int MovieVolumeFromPercent(int percent) {
  const double x = percent * 0.01;
  if (x >= 1.0) return 10000;
  if (percent <= 0) return 0;
  // Volume falls 5000 for each tenfold drop: 50% gives log10(0.5) ≈ -0.301, so 10000 - 1505 =
  // 8495; 10% gives 5000, and 1% gives 0.
  return 10000 - static_cast<int>(-5000.0 * std::log10(x));
}

COpening::COpening() : movie_(std::make_shared<CMovie>("data\\movie\\Vellmora2_op_j.wmv")) {
  screenFade = 255;
  SetMovieVolumeToGraph(MovieVolumeFromPercent(settings.bgmPercent), movie_->Graph());
}

std::unique_ptr<CScene> COpening::Run() {
  PlayMovieToGraph(movie_->Graph(), DX_PLAYTYPE_BACK);
  for (;;) {
    UpdateInput();
    if (Pressed(gameButton::Decide)) break;
    ClearDrawScreen();
    if (GetMovieStateToGraph(movie_->Graph()) != 1) break;
    DrawGraphF(0, 0, movie_->Graph(), false);
    EndFrame();
  }
  PauseMovieToGraph(movie_->Graph());
  return MakeScene(SceneId::Title);
}

}  // namespace vq
