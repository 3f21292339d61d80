/*
 * Builds the map's lights from the map file and switches point lights by the player's position.
 * The map-file constructor reads the sunlight and each point-light entry as rows of reals and
 * hands them to the vector constructor. That constructor creates one platform point-light handle
 * per row, and the destructor deletes every handle. SelectLights runs each frame with the player
 * position; once there are three lights or more it re-sorts the list and enables only the first
 * two. Fog is set separately, from the [setting] entry.
 */
#include "stage/light.h"

#include <algorithm>
#include <cmath>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/graphics3d.h"
#include "platform/log.h"

namespace vq {

namespace {
// A row shorter than the index reads 0, so a caller's short row gives zeros for its missing
// fields.
float Field(const std::vector<float>& fields, std::size_t i) { return i < fields.size() ? fields[i] : 0.0f; }

// The entry's reals; text that is no number (or too large) reads as 0 with a warning.
std::vector<float> Reals(const CDefineFile& mapFile, const std::string& key, std::size_t count) {
  const CFieldList fields(mapFile, "arrangement", key, count);
  std::vector<float> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(fields.Float(i));
  return out;
}

std::vector<std::vector<float>> PointLightFields(const CDefineFile& mapFile) {
  // A negative total reads as no lights; a total of 300, for example, becomes 256 with a warning.
  int total = std::max(0, mapFile.GetInt("arrangement", "pointlight_total"));
  if (total > kMaxMapPointLights) {
    ReportContentProblem(mapFile.Place("arrangement", "pointlight_total"), problemSeverity::Warning,
                         placeJoin::KeyThenText, "%d; only the first %d lights are made", total, kMaxMapPointLights);
    total = kMaxMapPointLights;
  }
  std::vector<std::vector<float>> lights;
  for (int i = 0; i < total; ++i) {
    lights.push_back(Reals(mapFile, "pointlight_" + std::to_string(i), 10));
  }
  return lights;
}
}  // namespace

CLight::CLight(const CDefineFile& mapFile) : CLight(Reals(mapFile, "sunlight", 6), PointLightFields(mapFile)) {}

CLight::CLight(const std::vector<float>& sunlight, const std::vector<std::vector<float>>& pointLights) {
  if (!sunlight.empty()) {
    SetLightDirection(VGet(Field(sunlight, 0), Field(sunlight, 1), Field(sunlight, 2)));
    SetLightDifColor(GetColorF(Field(sunlight, 3), Field(sunlight, 4), Field(sunlight, 5), 0.0f));
  }
  // Decided once from the count: with three lights or more every handle starts disabled, so none
  // is on before the first SelectLights.
  const bool selected = pointLights.size() > 2;
  for (const std::vector<float>& f : pointLights) {
    Entry entry;
    entry.x = Field(f, 0);
    entry.y = Field(f, 1);
    entry.z = Field(f, 2);
    entry.r = Field(f, 3);
    entry.g = Field(f, 4);
    entry.b = Field(f, 5);
    entry.range = Field(f, 6);
    entry.atten0 = Field(f, 7);
    entry.atten1 = Field(f, 8);
    entry.atten2 = Field(f, 9);
    entry.handle =
        CreatePointLightHandle(VGet(entry.x, entry.y, entry.z), entry.range, entry.atten0, entry.atten1, entry.atten2);
    SetLightDifColorHandle(entry.handle, GetColorF(entry.r, entry.g, entry.b, 0.0f));
    // With three lights or more, SelectLights decides which two are on.
    if (selected) SetLightEnableHandle(entry.handle, false);
    lights_.push_back(entry);
  }
}

CLight::~CLight() {
  for (const Entry& entry : lights_) DeleteLightHandle(entry.handle);
}

void SelectLights(float px, float py, CLight& lights) {
  std::vector<CLight::Entry>& list = lights.Lights();
  if (list.size() < 3) return;
  // Example: player at (100, 0) and a light at (40, 30) with range 50 give 30 + 60 - 50 = 40. A
  // larger range lowers the key, and keys can be negative.
  for (CLight::Entry& entry : list) entry.key = std::fabs(py - entry.y) + std::fabs(px - entry.x) - entry.range;
  // A stable sort keeps lights with equal keys in the order of the previous call.
  std::stable_sort(list.begin(), list.end(),
                   [](const CLight::Entry& a, const CLight::Entry& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < list.size(); ++i) SetLightEnableHandle(list[i].handle, i < 2);
}

void ApplyMapFog(const CDefineFile& mapFile) {
  const CFieldList f(mapFile, "setting", "map_fog", 6);
  ApplyFog(f.Int(0) != 0, f.Int(1), f.Int(2), f.Int(3), f.Float(4), f.Float(5));
}

void ApplyFog(bool enable, int r, int g, int b, float start, float end) {
  SetFogEnable(enable);
  // Off leaves the colour and distances as they were.
  if (!enable) return;
  SetFogColor(r, g, b);
  SetFogStartEnd(start, end);
}

}  // namespace vq
