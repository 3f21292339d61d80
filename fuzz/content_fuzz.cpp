// Definition files through the code that uses their values: the sound lists, object
// definitions, sprite macros, texture lists and animations, camera types. The input is
// split at "\n====\n" into the files below, in order; missing parts are absent files.
// Two object files: "o" and "w" (the seeds put a player's weapon there, listed after "o"
// so that each may spawn the other by name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "define/macro.h"
#include "define/sound_lists.h"
#include "define/texture_registry.h"
#include "fuzz_support.h"
#include "object/object_preset.h"
#include "platform/sound.h"
#include "stage/camera.h"

namespace {

constexpr const char* kFiles[] = {
    "data/define/bgmlist.txt", "data/define/selist.txt",  "data/define/voicelist.txt", "data/define/obj_common.txt",
    "data/object/o.srb",       "data/define/scmlist.txt", "data/macro/m.scm",          "data/define/tex_common.txt",
    "data/define/uv_0.txt",    "data/txa/t.txa",          "data/define/camtype.prs",   "data/object/w.srb",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vq::fuzz::DataRoot();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (const char* file : kFiles) {
    if (at > input.size()) {
      vq::fuzz::RemoveDataFile(file);
      continue;
    }
    std::size_t end = input.find("\n====\n", at);
    if (end == std::string_view::npos) end = input.size();
    vq::fuzz::WriteDataFile(file, input.substr(at, end - at));
    at = end + 6;
  }
  vq::LoadBGMList();
  vq::PlayBGM(0);
  vq::LoadSEList();
  vq::LoadVoices(-1);
  vq::LoadTextures(-1);
  vq::LoadTextureAnimations(0);
  vq::LoadObjectDefinitions(-1);
  vq::LoadMacros();
  vq::LoadCameraTypes("data\\define\\camtype.prs");
  for (int type = 0; type < vq::kMaxCameraTypes; ++type) vq::ApplyCameraType(type);
  vq::ClearObjectDefinitions();
  vq::ClearTextureAnimations();
  vq::ClearTextures();
  vq::ReleaseSoundLists();
  return 0;
}
