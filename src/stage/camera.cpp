/*
 * Keeps one program-wide camera: a type table, the current map's zone table and a follow/shake
 * state, all in a single CameraGlobals built on first use. LoadCameraTypes fills the table;
 * LoadCameraZones replaces the zones and applies zone 0's type; UpdateCamera then runs each frame,
 * easing the focus toward the player once per zone, switching type when the player stands in a
 * zone, adding shake and placing the camera. ApplyCameraType is where currentType changes and
 * where near/far and field of view are set. ResetCamera returns everything to defaults.
 */
#include "stage/camera.h"

#include <algorithm>
#include <iterator>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/graphics3d.h"
#include "platform/log.h"
#include "platform/random.h"

namespace vq {
namespace {

struct CameraGlobals {
  cameraType types[kMaxCameraTypes];
  cameraZone zones[kMaxCameraZones];
  int zoneCount = 0;
  std::string zoneSource;                  // map file the zones came from
  int zoneLines[kMaxCameraZones]{};        // line of each zone's entry in it (0 = unknown)
  bool zoneTypeWarned[kMaxCameraZones]{};  // an unknown type is reported once per zone and map
  CameraState state;
};

CameraGlobals& Globals() {
  // A function-local static is built on the first call, so no other file's static initialisation
  // can reach it before it exists.
  static CameraGlobals globals;
  return globals;
}

const cameraType& CurrentType() {
  static const cameraType none;
  const int type = Globals().state.currentType;
  // While currentType is -1 this returns a default type with follow false, so UpdateCamera does
  // nothing until a type has been applied.
  return type >= 0 && type < kMaxCameraTypes ? Globals().types[type] : none;
}

void ApplyProjection(const cameraType& type) {
  SetCameraNearFar(type.nearClip, type.farClip);
  SetupCamera_Perspective(type.fov);
}

// The camera sits at z looking at the same x, y on the z 0 plane, so the view axis stays along z;
// the type's offset moves position and target together.
void PlaceCamera(float focusX, float focusY, float z) {
  const cameraType& type = CurrentType();
  const float x = type.offsetX + focusX, y = type.offsetY + focusY;
  SetCameraPositionAndTarget_UpVecY(VGet(x, y, z), VGet(x, y, 0.0f));
}

// Applies zone i's type. A type outside the table (other than -1, "re-apply") leaves the
// camera as it is; it is reported once per zone and map, not every frame.
void ApplyZoneType(int i) {
  CameraGlobals& globals = Globals();
  const int type = globals.zones[i].type;
  if (type != -1 && (type < 0 || type >= kMaxCameraTypes)) {
    if (!globals.zoneTypeWarned[i]) {
      globals.zoneTypeWarned[i] = true;
      // A stored line of 0 means unknown and is reported without a line.
      ReportContentProblem({globals.zoneSource, globals.zoneLines[i] > 0 ? globals.zoneLines[i] : kLineNotSaid,
                            "arrangement", "detection_camera_" + std::to_string(i)},
                           problemSeverity::Warning, placeJoin::Colons,
                           "camera type %d is outside 0..%d; the camera keeps type %d", type, kMaxCameraTypes - 1,
                           globals.state.currentType);
    }
    return;
  }
  // ApplyCameraType returns early for the type already current, so calling this each frame from
  // UpdateCamera changes nothing then.
  ApplyCameraType(type);
}

}  // namespace

cameraType ParseCameraType(const std::string& value) {
  // Field order: follow flag, rate, spare real, offset x, offset y, depth, spare int, near, far,
  // field of view.
  const std::vector<std::string> f = SplitFields(value, 10);
  cameraType type;
  type.follow = ParseInt(f[0]) != 0;
  type.followRate = ParseFloat(f[1]);
  type.spareReal = ParseFloat(f[2]);
  type.offsetX = ParseFloat(f[3]);
  type.offsetY = ParseFloat(f[4]);
  type.depth = ParseFloat(f[5]);
  type.spareInt = ParseInt(f[6]);
  type.nearClip = ParseFloat(f[7]);
  type.farClip = ParseFloat(f[8]);
  // Degrees times pi/180: 60 in the file gives about 1.047.
  type.fov = ParseFloat(f[9]) * 3.1415927f * 0.0055555557f;
  return type;
}

void LoadCameraTypes(const std::string& path) {
  CDefineFile file;
  file.Open(path);
  int total = file.GetInt("cameratype", "cameratype_total");
  // Only an excess is cut; a negative total runs no entries. Types at or above total keep whatever
  // they held before, since the table is not cleared.
  if (total > kMaxCameraTypes) {
    ReportContentProblem(file.Place("cameratype", "cameratype_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d; the table holds %d, the rest are ignored", total, kMaxCameraTypes);
    total = kMaxCameraTypes;
  }
  for (int n = 0; n < total; ++n) {
    Globals().types[n] = ParseCameraType(file.GetString("cameratype", "cameratype_" + std::to_string(n)));
  }
}

void SetCameraType(int index, const cameraType& type) {
  // An out-of-range index is ignored without a message.
  if (index >= 0 && index < kMaxCameraTypes) Globals().types[index] = type;
}

const cameraType& GetCameraType(int index) {
  static const cameraType none;
  return index >= 0 && index < kMaxCameraTypes ? Globals().types[index] : none;
}

void ApplyCameraType(int type) {
  CameraState& state = Globals().state;
  if (type == -1) {
    // Before any type has been applied, -1 does nothing.
    if (state.currentType >= 0) ApplyProjection(CurrentType());
    return;
  }
  if (type == state.currentType) return;
  // Unlike the zone path, this warning is logged on every call with a bad type.
  if (type < 0 || type >= kMaxCameraTypes) {
    LogWarning("camera type %d is outside 0..%d; the camera keeps type %d", type, kMaxCameraTypes - 1,
               state.currentType);
    return;
  }
  state.currentType = type;
  ApplyProjection(CurrentType());
}

void LoadCameraZones(const std::vector<std::string>& entries, const std::string& source,
                     const std::vector<int>& lines) {
  CameraGlobals& globals = Globals();
  std::size_t count = entries.size();
  if (count > static_cast<std::size_t>(kMaxCameraZones)) {
    ReportContentProblem({source}, problemSeverity::Warning, placeJoin::Colons,
                         "%zu camera zones; the table holds %d, the rest are ignored", count, kMaxCameraZones);
    count = kMaxCameraZones;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Fields 2 and 5 (the z bounds) are not read; zones are tested in x and y only.
    const std::vector<std::string> f = SplitFields(entries[i], 7);
    cameraZone& zone = globals.zones[i];
    zone.minX = ParseFloat(f[0]);
    zone.minY = ParseFloat(f[1]);
    zone.maxX = ParseFloat(f[3]);
    zone.maxY = ParseFloat(f[4]);
    zone.type = ParseInt(f[6]);
    // A missing line (for example the empty default vector) stores 0, which ApplyZoneType reports
    // as unknown.
    globals.zoneLines[i] = i < lines.size() ? lines[i] : 0;
  }
  // Zones past count keep their old data; zoneCount hides them from UpdateCamera, but
  // GetCameraZone still returns them.
  globals.zoneCount = static_cast<int>(count);
  // A map without zones keeps zone 0 of the last map with zones, and what was reported of it.
  if (count > 0) {
    globals.zoneSource = source;
    std::fill(std::begin(globals.zoneTypeWarned), std::end(globals.zoneTypeWarned), false);
  }
  // On a first map without zones, zone 0 is the default with type 0, so type 0 becomes current.
  ApplyZoneType(0);
}

void LoadCameraZones(const CDefineFile& mapFile) {
  // A negative total reads as 0, and the clamp here means the other overload never receives an
  // excess.
  int total = std::max(0, mapFile.GetInt("arrangement", "detection_camera_total"));
  if (total > kMaxCameraZones) {
    ReportContentProblem(mapFile.Place("arrangement", "detection_camera_total"), problemSeverity::Warning,
                         placeJoin::KeyThenText, "%d; the table holds %d, the rest are ignored", total,
                         kMaxCameraZones);
    total = kMaxCameraZones;
  }
  std::vector<std::string> entries;
  std::vector<int> lines;
  for (int i = 0; i < total; ++i) {
    const std::string key = "detection_camera_" + std::to_string(i);
    entries.push_back(mapFile.GetString("arrangement", key));
    lines.push_back(mapFile.LineOf("arrangement", key));
  }
  LoadCameraZones(entries, mapFile.Path(), lines);
}

void SetCameraPoint(float x, float y, float z) {
  CameraState& state = Globals().state;
  // Focus and anchor both start at the point, so following starts from rest, and a map without
  // zones settles the camera here.
  state.focusX = state.anchorX = x;
  state.focusY = state.anchorY = y;
  // cameraZ is replaced by the type's depth on the next UpdateCamera; pointZ keeps the given z.
  state.cameraZ = state.pointZ = z;
  PlaceCamera(x, y, z);
}

void GetCameraTarget(float* x, float* y, float* z) {
  const CameraState& state = Globals().state;
  // The same target PlaceCamera aims at, with z fixed at 0.
  const cameraType& type = CurrentType();
  *x = type.offsetX + state.focusX;
  *y = type.offsetY + state.focusY;
  *z = 0.0f;
}

void UpdateCamera(float px, float py, float) {
  CameraGlobals& globals = Globals();
  CameraState& state = globals.state;
  // A frozen camera or a type without follow skips everything, including shake: shakeFrames are
  // not used up while frozen.
  if (!CurrentType().follow || state.frozen) return;
  // Each zone applies its own step, so with several zones the focus moves several steps per frame.
  // With rate 0.1 and focusX 0, a player at x 100 inside a zone moves the focus to 10; outside,
  // with anchor 100, it moves to 5.
  for (int i = 0; i < globals.zoneCount; ++i) {
    const cameraZone& zone = globals.zones[i];
    const float rate = CurrentType().followRate;
    const bool insideX = zone.minX <= px && px <= zone.maxX;
    const bool insideY = zone.minY <= py && py <= zone.maxY;
    if (insideX) {
      state.focusX += (px - state.focusX) * rate;
      state.anchorX = px;
    } else {
      state.focusX += (state.anchorX - state.focusX) * rate * 0.5f;
    }
    if (insideY) {
      state.focusY += (py - state.focusY) * rate;
      state.anchorY = py;
    } else {
      state.focusY += (state.anchorY - state.focusY) * rate * 0.5f;
    }
    // When the player is inside several zones each is applied in turn, so the last of them sets
    // the type.
    if (insideX && insideY) ApplyZoneType(i);
  }
  if (globals.zoneCount == 0) {
    // Without zones the camera rests at the map's camera point (the anchor); a shake's
    // offset is pulled back there as a zone pulls it back to a player standing still.
    const float rate = CurrentType().followRate;
    state.focusX += (state.anchorX - state.focusX) * rate;
    state.focusY += (state.anchorY - state.focusY) * rate;
  }
  if (state.shakeFrames > 0) {
    const int direction = GetRand(3);
    // Direction values 0 and 1 push right, higher ones left; even values push up, odd ones down.
    const float signX = direction < 2 ? 1.0f : -1.0f;
    const float signY = direction % 2 == 0 ? 1.0f : -1.0f;
    // The shake is not undone here; the next frames' follow steps pull the focus back. A base of 5
    // adds 5, then 4, 3 and so on on top of the random part.
    state.focusX += signX * static_cast<float>(GetRand(state.shakeRange) + state.shakeBase);
    state.focusY += signY * static_cast<float>(GetRand(state.shakeRange) + state.shakeBase);
    if (state.shakeBase > 0) --state.shakeBase;
    --state.shakeFrames;
  }
  // The depth comes from the current type each frame, overriding the z given to SetCameraPoint.
  state.cameraZ = CurrentType().depth;
  PlaceCamera(state.focusX, state.focusY, state.cameraZ);
}

void ShakeCamera(int range, int base, int frames) {
  CameraState& state = Globals().state;
  state.shakeRange = range;
  state.shakeBase = base;
  state.shakeFrames = frames;
}

void ResetCameraEffects() {
  CameraState& state = Globals().state;
  // Type, zones and focus are left as they are.
  state.shakeRange = state.shakeBase = state.shakeFrames = 0;
  state.frozen = false;
}

void FreezeCamera(bool frozen) { Globals().state.frozen = frozen; }

int CameraActiveStateCallback(int, void*) {
  // Both arguments are ignored and 0 is returned.
  ApplyCameraType(-1);
  return 0;
}

const CameraState& GetCameraState() { return Globals().state; }
int GetCameraZoneCount() { return Globals().zoneCount; }

const cameraZone& GetCameraZone(int index) {
  static const cameraZone none;
  // Any index below kMaxCameraZones returns the stored zone, even past zoneCount.
  return index >= 0 && index < kMaxCameraZones ? Globals().zones[index] : none;
}

// The new value has currentType -1, no zones, an empty source and a default type table; no
// projection is applied.
void ResetCamera() { Globals() = CameraGlobals{}; }

}  // namespace vq
