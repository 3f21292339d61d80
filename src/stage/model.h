#pragma once
// The scenery of a map: one model whose frames are sorted by name into three draw
// layers, a collision frame named "CA", and texture scrolling from a preset.
#include <memory>
#include <string>
#include <vector>

namespace vq {

class CDefineFile;
struct txaPreset;

// Most animation layers a model keeps offsets for.
constexpr int kMaxModelTextureOffsets = 20;

class CModel {
 public:
  enum Layer { kBackLayer = 0, kMiddleLayer = 1, kFrontLayer = 2 };

  struct FrameEntry {
    int frame = -1;
    bool lit = true;  // false: drawn with lighting off ("_l" in the name)
  };

  // From `map_visible`: model file (under "data\model\"), texture-animation preset name,
  // animation number.
  CModel(const std::string& modelFile, const std::string& presetName, int animation);
  // From the map file's [setting] `map_visible` (file name, preset name, animation number).
  explicit CModel(const CDefineFile& mapFile);
  // No scenery (the map of a missing map file): no model, no layers.
  CModel() = default;
  ~CModel();
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  // Draws one layer, then runs one texture-scroll step.
  void DrawLayer(Layer layer);
  // One texture-scroll step (also run by DrawLayer).
  void StepTextureAnimation();

  int ModelHandle() const { return model_; }
  // Index of the "CA" frame, or -1 when the model has none (collision queries then miss).
  int CollisionFrame() const { return collisionFrame_; }
  const std::vector<FrameEntry>& LayerFrames(Layer layer) const { return layers_[layer]; }
  int Animation() const { return animation_; }
  float OffsetU(int layer) const { return offsetU_[layer]; }
  float OffsetV(int layer) const { return offsetV_[layer]; }

  // Sorts a frame name into its layer; false for the collision frame "CA".
  static bool ClassifyFrame(const std::string& name, Layer& layer, bool& lit);

 private:
  int model_ = -1;
  int collisionFrame_ = -1;
  std::vector<FrameEntry> layers_[3];
  int animation_ = -1;
  std::shared_ptr<const txaPreset> preset_;
  int layerCount_ = 0;  // animation layers played (at most kMaxModelTextureOffsets)
  float offsetU_[kMaxModelTextureOffsets]{};
  float offsetV_[kMaxModelTextureOffsets]{};
};

}  // namespace vq
