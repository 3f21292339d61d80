// Map files: fuzzed .srm text loaded as a stage-1 map over the demo's common and stage-1
// object definitions, then a few frames of map and object updates with the player moved
// through the map so jump zones, spawn points, effect zones and camera zones all run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/sintable.h"
#include "define/macro.h"
#include "define/texture_registry.h"
#include "fuzz_support.h"
#include "support/null_world.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "object/object_world.h"
#include "object/player_link.h"
#include "platform/model.h"
#include "platform/random.h"
#include "stage/camera.h"
#include "stage/jump_point.h"
#include "stage/map.h"
#include "stage/map_host.h"

namespace {

// No collision of its own: objects fall through, the map's frames are not consulted here.
// Boss references are resolved and jump targets checked as the game does.
class Host : public vq::test::nullMapHost<> {
 public:
  int jumps = 0;
  void StartBossGauge(int, vq::objectRef boss) override { (void)vq::Resolve(boss); }
  void RequestMapJump(const vq::jumpRecord& record) override {
    ++jumps;
    (void)vq::CMap::IsValidMapName(record.targetMap);
  }
};

// The demo content (definitions, objects, macros, animations) copied into the data root
// once, and its common and stage-1 definitions loaded.
void LoadDemoContent() {
  static const bool loaded = [] {
    const std::filesystem::path root = vq::fuzz::DataRoot();
    std::error_code ignored;
    for (const char* folder : {"define", "object", "macro", "txa"}) {
      std::filesystem::copy(std::filesystem::path(VQ_DEMO_DATA) / folder, root / "data" / folder,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                            ignored);
    }
    vq::BuildSinTable();
    vq::SRand(1);
    vq::LoadCameraTypes("data\\define\\camtype.prs");
    vq::ApplyCameraType(0);
    vq::LoadTextures(-1);
    vq::LoadTextures(1);
    vq::LoadTextureAnimations(1);
    vq::LoadMacros();
    vq::LoadObjectDefinitions(-1);
    vq::LoadObjectDefinitions(1);
    return true;
  }();
  (void)loaded;
}

constexpr int kFrames = 8;
constexpr std::int64_t kFuzzSizeLimit = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return -1;  // a map is a few kilobytes; longer inputs only slow the run
  LoadDemoContent();
  // Lowered after the demo content is loaded, so inputs past it try the refusal of a map.
  vq::LowerFileSizeLimits(kFuzzSizeLimit);
  vq::fuzz::WriteDataFile("data/map/mp01001.srm", std::string_view(reinterpret_cast<const char*>(data), size));
  vq::ResetCamera();
  vq::ApplyCameraType(0);
  {
    Host host;
    vq::CMap map(host, "mp01001", nullptr);
    // A refused map is an empty one.
    if (static_cast<std::int64_t>(size) > kFuzzSizeLimit && !map.JumpPoints().Records().empty()) __builtin_trap();
    for (int frame = 0; frame < kFrames; ++frame) {
      // Walk the player across the map's area: a different place each frame.
      host.player.x += 250.0f * static_cast<float>(frame % 4) - 300.0f;
      host.player.y += 40.0f * static_cast<float>(frame % 3) - 40.0f;
      map.Update();
      host.manager.UpdateObjects();
    }
  }
  vq::MV1InitModel();
  return 0;
}
