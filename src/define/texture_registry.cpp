/*
 * Keeps two name-keyed registries filled from list files: images loaded through LoadGraph, and
 * texture-animation presets read from ".txa" files. For images, each name holds a shown entry and,
 * when both the common and a stage list name it, a hidden entry of the other kind; LoadTextures
 * first releases the entries of the kind being loaded, then loads every listed line. For presets,
 * LoadTextureAnimations builds a new vector and a name-to-index map, and lookups hand out pointers
 * that share ownership of that vector. Both registries live in function-local statics.
 */
#include "define/texture_registry.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"

namespace vq {
namespace {

// One name of the registry. A name listed by both the common and the stage list shows
// the entry loaded last; the other kind's entry waits underneath, still loaded: common
// presets keep the cells they cut from a common image, stage presets those of a stage
// image, so an entry is only ever released with its own kind.
struct textureSlot {
  definedTexture shown;
  // `hidden` holds an entry only while this is true; every step that moves or releases `hidden`
  // clears it.
  bool hasHidden = false;
  definedTexture hidden;  // of the other kind than `shown`
};

// A function-local static, so the map is built on first use rather than during static
// initialisation.
std::unordered_map<std::string, textureSlot>& Textures() {
  static std::unordered_map<std::string, textureSlot> textures;
  return textures;
}

// A negative handle marks an image that failed to load, so nothing is deleted for it.
void Release(const definedTexture& texture) {
  if (texture.handle >= 0) DeleteSharingGraph(texture.handle);
}

// `names` maps each list name to its line index in the vector that `presets` points to.
struct TxaRegistry {
  std::shared_ptr<std::vector<txaPreset>> presets;
  std::unordered_map<std::string, int> names;
};

TxaRegistry& Txa() {
  static TxaRegistry registry;
  return registry;
}

// Empty for an empty line or when SplitFields yields nothing; LoadTextures reads empty as a line
// with no name.
std::string FirstField(const std::string& line) {
  if (line.empty()) return {};
  const std::vector<std::string> fields = SplitFields(line, 1);
  return fields.empty() ? std::string() : fields[0];
}

}  // namespace

void LoadTextures(int stage) {
  const bool common = stage == -1;
  auto& textures = Textures();
  // Drops this kind's entries first. Example: "sky" is shown from stage 3 with a common entry
  // hidden; LoadTextures(4) releases the stage image and shows the common one again.
  for (auto it = textures.begin(); it != textures.end();) {
    textureSlot& slot = it->second;
    // A hidden entry of this kind sits under a shown entry of the other kind: only the hidden one
    // goes.
    if (slot.hasHidden && slot.hidden.common == common) {
      Release(slot.hidden);
      slot.hasHidden = false;
    }
    if (slot.shown.common == common) {
      Release(slot.shown);
      if (slot.hasHidden) {
        slot.shown = slot.hidden;
        slot.hasHidden = false;
      } else {
        // erase returns the next iterator, so `continue` skips the increment.
        it = textures.erase(it);
        continue;
      }
    }
    ++it;
  }
  const std::string list =
      common ? "data\\define\\tex_common.txt" : "data\\define\\tex_" + std::to_string(stage) + ".txt";
  std::vector<std::string> lines;
  // With no list, this kind's entries are already released and nothing replaces them.
  if (!ReadLineList(list, lines)) return;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name = FirstField(lines[i]);
    const contentPlace listLine{list, static_cast<int>(i + 1)};
    if (name.empty()) {
      ReportContentProblemOnce({listLine, problemSeverity::Warning, "the line has no texture name"});
      continue;
    }
    CContentRequester asking(listLine);
    // Stored even when loading fails; its negative handle is then skipped by Release.
    const definedTexture loaded{common, LoadGraph("data\\tex\\" + name)};
    auto found = textures.find(name);
    if (found == textures.end()) {
      textures.emplace(name, textureSlot{loaded, false, {}});
      continue;
    }
    textureSlot& slot = found->second;
    // The handle comparison keeps the image just loaded from being deleted when LoadGraph returns
    // the same handle.
    if (slot.shown.common == common) {
      // Listed twice in this list: nothing was cut from the earlier image yet.
      if (slot.shown.handle != loaded.handle) Release(slot.shown);
    } else {
      // The other kind's entry stays loaded underneath until its own kind reloads.
      slot.hidden = slot.shown;
      // The first pass released any hidden entry of this kind, so nothing loaded is overwritten
      // here.
      slot.hasHidden = true;
    }
    slot.shown = loaded;
  }
}

const definedTexture* FindTexture(const std::string& name) {
  const auto& textures = Textures();
  const auto found = textures.find(name);
  // Points into a map node, which stays put when other names are inserted; erasing the name or
  // ClearTextures ends it.
  return found == textures.end() ? nullptr : &found->second.shown;
}

void ClearTextures() {
  for (auto& [name, slot] : Textures()) {
    Release(slot.shown);
    if (slot.hasHidden) Release(slot.hidden);
  }
  // Cleared only after every slot is released, so no handle is left loaded.
  Textures().clear();
}

txaPreset ReadTxaPreset(const std::string& path) {
  txaPreset preset;
  CDefineFile file;
  file.Open(path);
  int animeTotal = file.GetInt("setting", "tex_anime_total");
  if (animeTotal < 0 || animeTotal > kMaxTxaAnimations) {
    ReportContentProblem(file.Place("setting", "tex_anime_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d is outside 0..%d; clamped", animeTotal, kMaxTxaAnimations);
    // 60 becomes 50 and -2 becomes 0.
    animeTotal = std::clamp(animeTotal, 0, kMaxTxaAnimations);
  }
  preset.animeTotal = animeTotal;
  // Animations from animeTotal onward keep the zero defaults of txaPreset.
  for (int j = 0; j < animeTotal; ++j) {
    const std::string section = "tex_anime_" + std::to_string(j);
    int layers = file.GetInt(section, "layer_total");
    if (layers < 0 || layers > kMaxTxaLayers) {
      ReportContentProblem(file.Place(section, "layer_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                           "%d is outside 0..%d; clamped", layers, kMaxTxaLayers);
      layers = std::clamp(layers, 0, kMaxTxaLayers);
    }
    preset.layerTotal[j] = layers;
    for (int k = 0; k < layers; ++k) {
      const std::vector<std::string> fields = SplitFields(file.GetString(section, "layer_" + std::to_string(k)), 10);
      // Layer fields in order: texture index, scroll stop, U step, V step.
      preset.texIndex[j][k] = ParseInt(fields[0]);
      preset.scrollStop[j][k] = ParseInt(fields[1]);
      // The file gives percent of a texture width: 25 becomes 0.25 per scroll step.
      preset.scrollU[j][k] = ParseFloat(fields[2]) * 0.01f;
      preset.scrollV[j][k] = ParseFloat(fields[3]) * 0.01f;
    }
  }
  return preset;
}

void LoadTextureAnimations(int stage) {
  const std::string list = "data\\define\\uv_" + std::to_string(stage) + ".txt";
  std::vector<std::string> lines;
  if (!ReadLineList(list, lines)) return;
  if (lines.size() > static_cast<std::size_t>(kMaxTxaPresets)) {
    ReportContentProblem({list, kMaxTxaPresets + 1}, problemSeverity::Warning, placeJoin::Colons,
                         "%zu lines; only the first %d are read", lines.size(), kMaxTxaPresets);
    lines.resize(kMaxTxaPresets);
  }
  TxaRegistry& registry = Txa();
  registry.names.clear();
  // Entries start as default presets with animeTotal 0, and a name whose file is missing keeps its
  // entry that way.
  auto presets = std::make_shared<std::vector<txaPreset>>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name = FirstField(lines[i]);
    // A name listed twice resolves to its later line.
    registry.names[name] = static_cast<int>(i);
    const std::string path = "data\\txa\\" + name + ".txa";
    if (FileRead_size(path.c_str()) < 0) {
      // Found by its name all the same, with no animations: the textures stay still.
      ReportContentProblem({list, static_cast<int>(i + 1)}, problemSeverity::Warning, placeJoin::Colons,
                           "no texture animation file \"%s\"; its textures stay still", path.c_str());
      continue;
    }
    (*presets)[i] = ReadTxaPreset(path);
  }
  // The old vector is replaced whole; holders from FindTxaPresetShared keep it alive.
  registry.presets = std::move(presets);
}

std::shared_ptr<const txaPreset> FindTxaPresetShared(const std::string& name) {
  const TxaRegistry& registry = Txa();
  const auto found = registry.names.find(name);
  if (found == registry.names.end() || !registry.presets) return nullptr;
  // The aliasing constructor shares ownership of the whole vector while pointing at one element.
  return std::shared_ptr<const txaPreset>(registry.presets, &(*registry.presets)[found->second]);
}

// The shared pointer is dropped at once, so this pointer lasts only as long as the registry keeps
// that vector.
const txaPreset* FindTxaPreset(const std::string& name) { return FindTxaPresetShared(name).get(); }

// Outstanding shared holders keep their vector after the reset.
void ClearTextureAnimations() { Txa() = TxaRegistry{}; }

}  // namespace vq
