/*
 * Loads a scenery model and sorts its frames into three draw layers. The frame named "CA" is kept
 * out of drawing and set up as the collision mesh. An optional texture-animation preset from the
 * stage's registry scrolls up to kMaxModelTextureOffsets texture layers. DrawLayer draws one
 * layer's frames, turning lighting on or off per frame, then advances the scroll by one step. So
 * the scroll speed follows how often DrawLayer is called.
 */
#include "stage/model.h"

#include <algorithm>

#include "define/define_file.h"
#include "define/texture_registry.h"
#include "platform/content_problem.h"
#include "platform/graphics3d.h"
#include "platform/log.h"
#include "platform/model.h"

namespace vq {

namespace {
// Divisions of the collision grid of the "CA" frame (x, y, z).
constexpr int kCollisionDivX = 32, kCollisionDivY = 32, kCollisionDivZ = 1;
}  // namespace

// "_d2" is tested before "_d" because "_d" also matches names that hold "_d2". Examples:
// "rock_d2_l" is middle and unlit, "tree_d" is front and lit, "sky" is back and lit. Only the
// exact name "CA" returns false, and then layer and lit are left untouched.
bool CModel::ClassifyFrame(const std::string& name, Layer& layer, bool& lit) {
  if (name == "CA") return false;
  lit = name.find("_l") == std::string::npos;
  if (name.find("_d2") != std::string::npos) {
    layer = kMiddleLayer;
  } else if (name.find("_d") != std::string::npos) {
    layer = kFrontLayer;
  } else {
    layer = kBackLayer;
  }
  return true;
}

CModel::CModel(const std::string& modelFile, const std::string& presetName, int animation) {
  const std::string path = "data\\model\\" + modelFile;
  model_ = MV1LoadModel(path.c_str());
  preset_ = FindTxaPresetShared(presetName);
  // Messages name the map line that asked for the model when there is one.
  const contentPlace where = CurrentContentRequester().file.empty() ? contentPlace{path} : CurrentContentRequester();
  if (preset_) {
    // An animation number outside the preset's range drops the preset, so StepTextureAnimation
    // does nothing.
    if (animation < 0 || animation >= kMaxTxaAnimations) {
      ReportContentProblem(where, problemSeverity::Warning, placeJoin::Colons,
                           "texture animation %d of preset \"%s\" is outside 0..%d; the textures stay still", animation,
                           presetName.c_str(), kMaxTxaAnimations - 1);
      preset_.reset();
    } else {
      animation_ = animation;
      layerCount_ = preset_->layerTotal[animation];
      if (layerCount_ > kMaxModelTextureOffsets) {
        ReportContentProblem(where, problemSeverity::Warning, placeJoin::Colons,
                             "texture animation %d of preset \"%s\" has %d layers; only the first %d scroll", animation,
                             presetName.c_str(), layerCount_, kMaxModelTextureOffsets);
        layerCount_ = kMaxModelTextureOffsets;
      }
    }
  } else if (presetName != "none" && presetName != "0" && !presetName.empty()) {
    // "none" (or a missing field) asks for still textures; any other name should scroll them.
    ReportContentProblem(where, problemSeverity::Warning, placeJoin::Colons,
                         "texture-animation preset \"%s\" is not loaded (not in the stage's uv list); the textures "
                         "stay still",
                         presetName.c_str());
  }
  // A model that failed to load gets no layers and is not deleted by the destructor.
  if (model_ < 0) return;
  // Scrolling textures repeat across their edges.
  for (int t = 0; t < MV1GetTextureNum(model_); ++t)
    MV1SetTextureAddressMode(model_, t, DX_TEXADDRESS_WRAP, DX_TEXADDRESS_WRAP);
  // At the origin, the model's coordinates are the map's world coordinates.
  MV1SetPosition(model_, VGet(0.0f, 0.0f, 0.0f));
  const int frames = MV1GetFrameNum(model_);
  for (int i = 0; i < frames; ++i) {
    Layer layer = kBackLayer;
    bool lit = true;
    if (!ClassifyFrame(MV1GetFrameName(model_, i), layer, lit)) {
      collisionFrame_ = i;
      // The collision grid splits x and y into 32 cells each and z into one.
      MV1SetupCollInfo(model_, i, kCollisionDivX, kCollisionDivY, kCollisionDivZ);
      continue;
    }
    layers_[layer].push_back(FrameEntry{i, lit});
  }
}

namespace {
std::vector<std::string> VisibleFields(const CDefineFile& mapFile) {
  return SplitFields(mapFile.GetValue("setting", "map_visible"), 3);
}
}  // namespace

CModel::CModel(const CDefineFile& mapFile)
    : CModel(VisibleFields(mapFile)[0], VisibleFields(mapFile)[1], ParseInt(VisibleFields(mapFile)[2])) {}

CModel::~CModel() {
  if (model_ >= 0) MV1DeleteModel(model_);
}

void CModel::DrawLayer(Layer layer) {
  for (const FrameEntry& entry : layers_[layer]) {
    SetLightEnable(entry.lit);
    MV1DrawFrame(model_, entry.frame);
  }
  // Lighting is switched back on, so later drawing is lit whatever the layer's last frame used.
  SetLightEnable(true);
  StepTextureAnimation();
}

void CModel::StepTextureAnimation() {
  if (animation_ < 0 || !preset_) return;
  const int a = animation_;
  for (int k = 0; k < layerCount_; ++k) {
    // A stopped layer keeps its offset but still has its transform set again.
    if (preset_->scrollStop[a][k] == 0) {
      offsetU_[k] += preset_->scrollU[a][k];
      offsetV_[k] += preset_->scrollV[a][k];
    }
    MV1SetTextureAddressTransform(model_, preset_->texIndex[a][k], offsetU_[k], offsetV_[k], 1.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f);
  }
}

}  // namespace vq
