// The frame in which a message of new characters first appears, on the real backend
// (SDL_VIDEODRIVER=offscreen gives Mesa's llvmpipe, what players without a GPU get).
// Each frame is a message window: a translucent box and two lines of 20 kanji, drawn,
// presented and waited for (glFinish). Three kinds of frame are timed:
//   warm      the message was drawn before: every glyph is in the atlas,
//   cold      the message's 40 glyphs are new: rasterised and uploaded in this frame,
//   prepared  new glyphs, but PrepareText put them into the atlas in an earlier (black,
//             untimed) frame, as the scenario and the front-end screens do on loading.
// Prints the median and worst of each kind in milliseconds of process CPU time (the machine
// is shared: wall time says more about the neighbours) and of wall time, the ratio to the
// warm frame and to the 16.7 ms budget (a frame above 2 budgets misses its slot and the
// next one), and the atlas texels the cold frame sent to the texture.
// Prints figures; asserts nothing.
//
//   text_frame_bench [TRIALS] [FONT_SIZE]     (defaults 15 and 16)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kLines = 2;
constexpr int kGlyphsPerLine = 20;

// Code page 932 kanji of the first level, lead bytes 0x89..0x97 (each holds 188 kanji,
// all assigned): a supply of distinct characters, handed out in order.
class CKanjiSupply {
 public:
  std::string Take(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += static_cast<char>(lead_);
      out += static_cast<char>(trail_);
      if (++trail_ == 0x7f) ++trail_;  // 0x7f is no trail byte
      if (trail_ > 0xfc) {
        trail_ = 0x40;
        if (++lead_ > 0x97) lead_ = 0x89;  // wraps after 2820 kanji; the bench uses far fewer
      }
    }
    return out;
  }

 private:
  int lead_ = 0x89;
  int trail_ = 0x40;
};

struct message {
  std::string lines[kLines];
};

message NewMessage(CKanjiSupply& supply) {
  message m;
  for (std::string& line : m.lines) line = supply.Take(kGlyphsPerLine);
  return m;
}

struct frameTime {
  double wallMs = 0;
  double cpuMs = 0;  // process CPU time, all threads (the software rasteriser's included)
};

// One scenario-like frame: clear, the message window, the text, present, wait for the GPU.
frameTime TimedFrame(const message& m) {
  const Clock::time_point start = Clock::now();
  const double cpuStart = vq::bench::CpuSeconds();
  vq::ClearDrawScreen();
  vq::SetDrawBlendMode(vq::DX_BLENDMODE_ALPHA, 160);
  vq::DrawBox(20, 340, 780, 460, vq::GetColor(0, 0, 40), true);
  vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
  for (int i = 0; i < kLines; ++i) vq::DrawString(40, 360 + 24 * i, m.lines[i].c_str(), vq::GetColor(255, 255, 255));
  vq::ScreenFlip();
  vq::platform::SdlFinishGpuWork();
  vq::ProcessMessage();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
          1000.0 * (vq::bench::CpuSeconds() - cpuStart)};
}

// A black frame (a scene change): the untimed moment in which the next texts are prepared.
void BlackFrame(const message* prepare) {
  vq::ClearDrawScreen();
  if (prepare) {
    for (const std::string& line : prepare->lines) vq::PrepareText(line);
  }
  vq::ScreenFlip();
  vq::platform::SdlFinishGpuWork();
  vq::ProcessMessage();
}

struct figures {
  double median = 0, worst = 0;
};

figures Summarise(const std::vector<frameTime>& frames, double frameTime::*field) {
  std::vector<double> ms;
  for (const frameTime& f : frames) ms.push_back(f.*field);
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Print(const char* kind, const std::vector<frameTime>& frames, const std::vector<frameTime>& warmFrames) {
  const figures cpu = Summarise(frames, &frameTime::cpuMs), warmCpu = Summarise(warmFrames, &frameTime::cpuMs);
  const figures wall = Summarise(frames, &frameTime::wallMs);
  std::printf(
      "  %-9s CPU median %6.2f ms (x%5.2f warm, %4.2f budgets), worst %6.2f ms (%4.2f budgets);"
      " wall median %6.2f, worst %6.2f ms\n",
      kind, cpu.median, cpu.median / warmCpu.median, cpu.median / kBudgetMs, cpu.worst, cpu.worst / kBudgetMs,
      wall.median, wall.worst);
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = std::clamp(argc > 1 ? std::atoi(argv[1]) : 15, 3, 60);
  const int fontSize = std::clamp(argc > 2 ? std::atoi(argv[2]) : 16, 8, 64);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::ChangeWindowMode(true);
  vq::SetWaitVSyncFlag(false);
  vq::SetMainWindowText("text frame benchmark");
  if (vq::PlatformInit() != 0) {
    std::printf("the real backend could not start\n");
    return 1;
  }
  vq::SetFontSize(fontSize);
  CKanjiSupply supply;
  // The font, the atlas and the drawing path are set up before anything is timed.
  const message first = NewMessage(supply);
  for (int i = 0; i < 5; ++i) TimedFrame(first);

  std::vector<frameTime> warm, cold, prepared;
  const vq::glyphAtlasStats atlasBefore = vq::GlyphAtlasStats();
  long long coldTexels = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const message fresh = NewMessage(supply);
    BlackFrame(nullptr);
    const long long texelsBefore = vq::GlyphAtlasStats().uploadedTexels;
    cold.push_back(TimedFrame(fresh));
    coldTexels += vq::GlyphAtlasStats().uploadedTexels - texelsBefore;
    warm.push_back(TimedFrame(fresh));

    const message ahead = NewMessage(supply);
    BlackFrame(&ahead);
    prepared.push_back(TimedFrame(ahead));
  }
  const vq::glyphAtlasStats atlasAfter = vq::GlyphAtlasStats();
  std::printf("text frames on the real backend, %d trials, font size %d, %d new glyphs per message\n", trials, fontSize,
              kLines * kGlyphsPerLine);
  Print("warm", warm, warm);
  Print("cold", cold, warm);
  Print("prepared", prepared, warm);
  std::printf("  atlas texels sent per cold frame: %lld (the whole %d x %d page is %d); page restarts: %d\n",
              coldTexels / trials, 1024, 1024, 1024 * 1024, atlasAfter.restarts - atlasBefore.restarts);
  std::printf("  (budget %.1f ms; a frame above 2 budgets misses its slot)\n", kBudgetMs);
  vq::PlatformEnd();
  return 0;
}
