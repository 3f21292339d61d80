#pragma once
// Map lights: the sunlight (the platform's default light) and point lights, of which
// at most two near the player are on once there are three or more.
#include <vector>

namespace vq {

class CDefineFile;

// Most point lights a map may create; entries past it are ignored with a warning.
constexpr int kMaxMapPointLights = 256;

class CLight {
 public:
  struct Entry {
    int handle = -1;
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    float range = 0;
    float atten0 = 0, atten1 = 0, atten2 = 0;
    float key = 0;  // selection key of the last SelectLights
  };

  // sunlight: direction x, y, z, diffuse r, g, b. Each point light: position x, y, z,
  // diffuse r, g, b, range, attenuation 0, 1, 2. Missing fields read as 0; an empty sunlight leaves
  // the sunlight as it is.
  CLight(const std::vector<float>& sunlight, const std::vector<std::vector<float>>& pointLights);
  // From the map file's [arrangement] `sunlight`, `pointlight_total` and `pointlight_` + i.
  explicit CLight(const CDefineFile& mapFile);
  ~CLight();
  CLight(const CLight&) = delete;
  CLight& operator=(const CLight&) = delete;

  const std::vector<Entry>& Lights() const { return lights_; }
  std::vector<Entry>& Lights() { return lights_; }

 private:
  std::vector<Entry> lights_;
};

// With three lights or more: switches on the two with the smallest
// |py - y| + |px - x| - range and every other one off (the list is left sorted by key,
// equal keys in their previous order). Fewer lights: nothing changes.
void SelectLights(float px, float py, CLight& lights);

// Map fog: on with colour (0..255) and linear start/end distances, or off.
void ApplyFog(bool enable, int r, int g, int b, float start, float end);
// The same from the map file's [setting] `map_fog` (enable, red, green, blue, start, end).
void ApplyMapFog(const CDefineFile& mapFile);

}  // namespace vq
