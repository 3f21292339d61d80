#pragma once
// The texture registry (images by the name written in the texture lists) and the
// texture-animation presets that map models play.
#include <memory>
#include <string>

namespace vq {

struct definedTexture {
  bool common = false;  // from the common list (kept across stages)
  int handle = -1;      // image handle; -1 when the picture could not be loaded
};

// Loads "data\define\tex_common.txt" (stage -1) or "data\define\tex_<stage>.txt":
// releases the entries of that kind first (common or stage), then registers every line's
// first field, loaded from "data\tex\". A name listed again by the same list keeps the
// later image. A name of the other kind is shown with the new image, but the other
// kind's image is never released by it (presets of that kind hold cells cut from it):
// it stays loaded and is shown again once the entry over it is released with its kind.
void LoadTextures(int stage);
// The entry registered under name, or nullptr. Valid until the next LoadTextures.
const definedTexture* FindTexture(const std::string& name);
// Releases every entry (program end, tests).
void ClearTextures();

constexpr int kMaxTxaPresets = 50;     // lines of an animation list
constexpr int kMaxTxaAnimations = 50;  // animations of a preset
constexpr int kMaxTxaLayers = 48;      // layers of an animation

struct txaPreset {
  int animeTotal = 0;
  int layerTotal[kMaxTxaAnimations]{};
  int texIndex[kMaxTxaAnimations][kMaxTxaLayers]{};
  int scrollStop[kMaxTxaAnimations][kMaxTxaLayers]{};
  float scrollU[kMaxTxaAnimations][kMaxTxaLayers]{};  // texture widths per scroll step
  float scrollV[kMaxTxaAnimations][kMaxTxaLayers]{};
};

// Reads one ".txa" preset file; counts beyond the limits are clamped with a warning
// naming the file. A missing file gives a preset with animeTotal 0.
txaPreset ReadTxaPreset(const std::string& path);
// Loads "data\define\uv_<stage>.txt" and the presets it names from "data\txa\".
// A missing list keeps the presets in place.
void LoadTextureAnimations(int stage);
// The preset registered under name, or nullptr. Valid until the next
// LoadTextureAnimations that finds its list.
const txaPreset* FindTxaPreset(const std::string& name);
// The same, sharing ownership of the preset array, so that a holder stays valid across reloads.
std::shared_ptr<const txaPreset> FindTxaPresetShared(const std::string& name);
void ClearTextureAnimations();

}  // namespace vq
