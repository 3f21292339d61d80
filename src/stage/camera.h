#pragma once
// The camera: numbered camera types from "data\define\camtype.prs", camera zones of the
// current map, follow, shake and freeze. All state is program-wide and lasts across maps.
#include <string>
#include <vector>

namespace vq {

class CDefineFile;

constexpr int kMaxCameraTypes = 10;
constexpr int kMaxCameraZones = 10;

struct cameraType {
  bool follow = false;
  float followRate = 0.0f;  // fraction of the distance to the player moved per step
  float spareReal = 0.0f;
  float offsetX = 0.0f, offsetY = 0.0f;
  float depth = 0.0f;  // camera z during updates
  int spareInt = 0;
  float nearClip = 0.0f, farClip = 0.0f;
  float fov = 0.0f;  // radians (degrees in the file)
};

struct cameraZone {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  int type = 0;
};

struct CameraState {
  int currentType = -1;
  float focusX = 0, focusY = 0;
  float anchorX = 0, anchorY = 0;
  float cameraZ = 0;
  float pointZ = 0;
  bool frozen = false;
  int shakeFrames = 0, shakeRange = 0, shakeBase = 0;
};

// Reads the type table; entries beyond kMaxCameraTypes are ignored with a warning.
void LoadCameraTypes(const std::string& path);
// Parses one `cameratype_` entry (10 comma fields, missing ones 0).
cameraType ParseCameraType(const std::string& value);
// Replaces type `index` (0..9) of the table (tests, tools).
void SetCameraType(int index, const cameraType& type);
const cameraType& GetCameraType(int index);
// -1: apply the current type's projection again; the current type: nothing; another
// type: make it current and apply its near/far and field of view.
void ApplyCameraType(int type);
// Replaces the zone table from `detection_camera` entries (7 fields each: min x, y, z,
// max x, y, z, type); entries beyond kMaxCameraZones are ignored with a warning naming
// `source`. Then picks the first zone's type. `lines` (optional) holds each entry's line in
// `source`, for messages.
void LoadCameraZones(const std::vector<std::string>& entries, const std::string& source,
                     const std::vector<int>& lines = {});
// The same from a map file's section "arrangement" (`detection_camera_total`, `detection_camera_` + i).
void LoadCameraZones(const CDefineFile& mapFile);
void SetCameraPoint(float x, float y, float z);
// The point the camera looks at on the play plane: focus plus the current type's offset,
// z 0 (the screen centre). This is the camera point objects spawn from (position mode 2).
void GetCameraTarget(float* x, float* y, float* z);
// Per-frame follow (one smoothing step per zone), zone types, shake and placement. On a
// map without zones the focus is pulled back to the map's camera point, so a shake winds
// down there too.
void UpdateCamera(float px, float py, float pz);
void ShakeCamera(int range, int base, int frames);
// Map loads: stop shaking and unfreeze. Scenario map jumps: freeze.
void ResetCameraEffects();
void FreezeCamera(bool frozen);

// The window-activation callback of full-screen mode: re-applies the current projection.
int CameraActiveStateCallback(int active, void* userData);

const CameraState& GetCameraState();
int GetCameraZoneCount();
const cameraZone& GetCameraZone(int index);
// Back to the start-up state (type -1, empty zones, zeroed table); for tests.
void ResetCamera();

}  // namespace vq
