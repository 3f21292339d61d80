// Movie opening: fuzzed bytes opened as a movie through the player (LoadGraph's path), played
// and updated for a few frames of the headless clock, then closed. Inputs are kept small
// (a movie's first packets) so each run stays quick.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/graphics.h"
#include "platform/movie.h"

namespace {

constexpr std::size_t kMaxInputBytes = 48 * 1024;
constexpr int kFrames = 6;
constexpr int kFrameMilliseconds = 40;  // a 25 fps picture per frame

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInputBytes) return -1;
  vq::fuzz::DataRoot();
  vq::fuzz::WriteDataFile("data/movie/fuzz.wmv", std::string_view(reinterpret_cast<const char*>(data), size));
  const int graph = vq::OpenMovieGraph("data\\movie\\fuzz.wmv");
  if (graph == -1) return 0;
  vq::SetMovieVolumeToGraph(8000, graph);
  vq::PlayMovieToGraph(graph, 1);
  for (int frame = 0; frame < kFrames; ++frame) {
    vq::AdvanceVirtualClock(kFrameMilliseconds);
    if (vq::GetMovieStateToGraph(graph) != 1) break;
    vq::UpdateMovies();
  }
  vq::CloseMovieGraph(graph);
  vq::DeleteGraph(graph);
  return 0;
}
