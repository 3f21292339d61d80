// Scenario pictures and text: loading a picture from the language folder, clearing a
// slot, and drawing the slots (plain, mirrored, rotated, scaled, blended) and the message.
#include <cmath>
#include <string>

#include "core/config.h"
#include "core/front_text.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/text.h"
#include "scenario/scenario.h"

namespace vq {
namespace {

void DrawMacroPicture(const scenarioPicture& p) {
  const Macro& macro = *p.macro;
  const int s = p.seq;
  const bool sequenceValid = s >= 0 && s < kMaxMacroSequences;
  if (sequenceValid && macro.effectEnable[s] != 0) {
    SetDrawBlendMode(macro.effectBlend[s], p.effectValue);
  } else {
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  }
  // Pivot measured from the top-left corner, y counted downward.
  const float px = macro.fulcrum == 0 ? 0.0f : p.halfWidth;
  const float py = macro.fulcrum == 0 ? 0.0f : p.halfHeight;
  if (sequenceValid && macro.scaleActive[s]) {
    // Corners relative to the pivot in a y-up frame, through the transform, back to screen.
    const float cx[4] = {-px, p.width - px, p.width - px, -px};
    const float cy[4] = {py, py, py - p.height, py - p.height};
    float sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
      float tx = 0.0f, ty = 0.0f;
      TransformMacroPoint(p, cx[i], cy[i], tx, ty);
      sx[i] = p.x + tx;
      sy[i] = p.y - ty;
    }
    if (p.mirrored != 0) {
      // The picture's left edge goes to the right-hand corners and the other way round.
      DrawModiGraphF(sx[1], sy[1], sx[0], sy[0], sx[3], sy[3], sx[2], sy[2], p.image, true);
    } else {
      DrawModiGraphF(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3], p.image, true);
    }
  } else {
    DrawRotaGraph2F(p.x, p.y, px, py, p.scaleX, p.angle, p.image, true, p.mirrored != 0);
  }
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
}

}  // namespace

std::string ScenarioPicturePath(const std::string& name) {
  const char* folder = LanguageFolder(settings.language);
  if (folder == nullptr || !IsSafeScenarioFileName(name)) return {};
  return std::string("data\\language\\") + folder + "\\scn_pict\\" + name;
}

void CScenario::LoadPicture(int slot, const std::string& name) {
  if (slot < 0 || slot >= kScenarioPictureSlots) {
    LogWarning("%s: picture slot %d is outside 0-%d", script_.Name().c_str(), slot, kScenarioPictureSlots - 1);
    return;
  }
  scenarioPicture& p = pictures_[slot];
  if (p.active) DeleteGraph(p.image);
  p.image = -1;
  if (!IsSafeScenarioFileName(name)) {
    LogWarning("%s: picture \"%s\" must name a file inside the picture folder; not loaded", script_.Name().c_str(),
               name.c_str());
  } else if (const std::string path = ScenarioPicturePath(name); !path.empty()) {
    p.image = LoadGraph(path);
  }
  p.active = true;
  if (p.macro) {
    int w = 0, h = 0;
    if (GetGraphSize(p.image, &w, &h) != 0) w = h = 0;
    p.width = static_cast<float>(w);
    p.height = static_cast<float>(h);
    p.halfWidth = p.width * 0.5f;
    p.halfHeight = p.height * 0.5f;
  }
}

void CScenario::ClearPicture(int slot) {
  if (slot < 0 || slot >= kScenarioPictureSlots) return;
  scenarioPicture& p = pictures_[slot];
  if (!p.active) return;
  DeleteGraph(p.image);
  p.image = -1;
  p.active = false;
}

void CScenario::Draw() {
  for (int i = 0; i < kScenarioPictureSlots; ++i) {
    const scenarioPicture& p = pictures_[i];
    if (!p.active) continue;
    if (p.macro) {
      DrawMacroPicture(p);
    } else if (p.mirrored != 0) {
      DrawTurnGraphF(p.x, p.y, p.image, true);
    } else {
      DrawGraphF(p.x, p.y, p.image, true);
    }
  }
  for (int i = 0; i <= lastLine_; ++i) DrawString(textX_, textY_ + i * lineSpacing_, text_[i].c_str(), textColour_, 0);
}

}  // namespace vq
