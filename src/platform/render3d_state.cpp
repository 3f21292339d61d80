// Camera, projection, lights, fog and depth switches, and the billboard geometry.
// Everything is computed here once, so both backends draw (and record) the same thing.
#include "platform/render3d_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/log.h"

namespace vq {

// Each renderer takes the next value of one counter shared by every construction, so serials start
// at 1 and are never repeated within a process.
CRenderer3D::CRenderer3D() {
  static std::uint64_t next = 0;
  serial_ = ++next;
}

namespace platform {
namespace {

// A point-light handle is the index of its slot: `used` marks a live handle, and `enabled` decides
// whether the light takes part in the scene. Freed slots are handed out again by
// CreatePointLightHandle.
struct PointLightSlot {
  bool used = false;
  bool enabled = true;
  PointLight3D light;
};

// The setters store the raw camera and projection inputs here. UpdateCamera, UpdateProjection and
// UpdatePointLights then derive the view, the projection and the light array of `scene` from them.
// The default camera sits at (0, 0, -500) looking at the origin with a 60-degree field of view.
struct State3D {
  Scene3DState scene;
  glm::vec3 position{0.0f, 0.0f, -500.0f};
  glm::vec3 target{0.0f};
  float nearDistance = 10.0f, farDistance = 10000.0f;
  float fov = 60.0f * 3.14159265f / 180.0f;
  float centreX = kScreenWidth3D * 0.5f, centreY = kScreenHeight3D * 0.5f;
  float dotAspect = 1.0f;
  int modeHeight = kScreenHeight3D;
  std::vector<PointLightSlot> lights;
  bool warnedNoRenderer = false;
  bool warnedTooManyLights = false;
};

// One process-wide state, built on first use.
State3D& State() {
  static State3D state;
  return state;
}

// Every change bumps the version, so a renderer can skip re-applying unchanged state and a
// billboard batch ends at the change.
void Touch() { ++State().scene.version; }

void UpdateCamera() {
  State3D& state = State();
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  glm::vec3 forward = state.target - state.position;
  // A camera placed on its own target would give a zero vector to normalise, so it looks along +z
  // instead.
  if (glm::dot(forward, forward) < 1e-12f) forward = glm::vec3(0.0f, 0.0f, 1.0f);
  forward = glm::normalize(forward);
  // Looking straight up or down: any up vector across the view axis will do.
  if (std::fabs(glm::dot(forward, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  // Left-handed view, matching the world-space convention of renderer3d.h.
  state.scene.view = glm::lookAtLH(state.position, state.position + forward, up);
  state.scene.cameraPosition = state.position;
  state.scene.cameraForward = forward;
  Touch();
}

void UpdateProjection() {
  State3D& state = State();
  // These clamps keep the matrix finite whatever was stored: a near of 0 becomes 0.001, a far at
  // or below near becomes near x 1.001, and the fov stays below pi.
  const float nearDistance = std::max(state.nearDistance, 1e-3f);
  const float farDistance = std::max(state.farDistance, nearDistance * 1.001f);
  const float fov = std::clamp(state.fov, 1e-3f, 3.13f);
  // Windowed: 800 / (480 x 1) = 1.667. Full screen on 600 lines with a dot aspect of 0.8: 800 /
  // (600 x 0.8) = 1.667 as well, so the picture is not distorted.
  const float aspect =
      static_cast<float>(kScreenWidth3D) / (static_cast<float>(state.modeHeight) * std::max(state.dotAspect, 1e-3f));
  glm::mat4 projection = glm::perspectiveLH_NO(fov, aspect, nearDistance, farDistance);
  // Move the axis from the picture's middle to the screen centre (pixels, y down).
  const float dx = (state.centreX - kScreenWidth3D * 0.5f) / (kScreenWidth3D * 0.5f);
  const float dy = -(state.centreY - kScreenHeight3D * 0.5f) / (kScreenHeight3D * 0.5f);
  // Clip-space shift scaled by w, so the offset in normalised coordinates is constant:
  // x' = x + dx * w, y' = y + dy * w (column 3 holds the w coefficients).
  glm::mat4 shift(1.0f);
  shift[3][0] = dx;
  shift[3][1] = dy;
  // The shift is applied after the projection, so it moves the picture without changing
  // perspective.
  state.scene.projection = shift * projection;
  Touch();
}

// The array is rebuilt in slot order from the lights that are both used and enabled. Only the
// first kMaxActivePointLights are kept. The warning is given once until Reset3DState clears the
// flag.
void UpdatePointLights() {
  State3D& state = State();
  int count = 0;
  for (const PointLightSlot& slot : state.lights) {
    if (!slot.used || !slot.enabled) continue;
    if (count == kMaxActivePointLights) {
      if (!state.warnedTooManyLights) {
        LogWarning("more than %d point lights are on; the extra ones are ignored", kMaxActivePointLights);
        state.warnedTooManyLights = true;
      }
      break;
    }
    state.scene.pointLights[count++] = slot.light;
  }
  state.scene.pointLightCount = count;
  Touch();
}

// Returns null for an out-of-range or deleted handle; the public handle functions then return -1.
PointLightSlot* FindLight(int handle) {
  State3D& state = State();
  if (handle < 0 || handle >= static_cast<int>(state.lights.size()) || !state.lights[handle].used) return nullptr;
  return &state.lights[handle];
}

// Without this the scene would keep identity view and projection matrices until the first camera
// call. The static in EnsureInitialised runs it once, on the first 3D call.
struct Initialiser {
  Initialiser() {
    UpdateCamera();
    UpdateProjection();
  }
};

void EnsureInitialised() { static Initialiser initialiser; }

}  // namespace

const Scene3DState& Current3DState() {
  EnsureInitialised();
  return State().scene;
}

// The warning is logged only once; callers then silently draw nothing.
CRenderer3D* ActiveRenderer3D() {
  CRenderer3D* renderer = Backend().Renderer3D();
  if (!renderer && !State().warnedNoRenderer) {
    LogWarning("this backend draws no 3D; models and billboards are not shown");
    State().warnedNoRenderer = true;
  }
  return renderer;
}

// The version continues from the old one rather than restarting at 0, so a renderer never sees an
// earlier version number again. Replacing the state also empties the light slots and re-arms both
// warnings.
void Reset3DState() {
  State3D& state = State();
  const std::uint64_t version = state.scene.version;
  state = State3D{};
  state.scene.version = version + 1;
  UpdateCamera();
  UpdateProjection();
}

void SetScreenModeHeight3D(int height) {
  EnsureInitialised();
  // A height of 0 or less falls back to the 480-line picture.
  State().modeHeight = height > 0 ? height : kScreenHeight3D;
  UpdateProjection();
}

}  // namespace platform

using platform::State;

int SetCameraPositionAndTarget_UpVecY(VECTOR position, VECTOR target) {
  platform::EnsureInitialised();
  // A target equal to the position is accepted; UpdateCamera then looks along +z.
  State().position = glm::vec3(position.x, position.y, position.z);
  State().target = glm::vec3(target.x, target.y, target.z);
  platform::UpdateCamera();
  return 0;
}

int SetCameraNearFar(float nearDistance, float farDistance) {
  platform::EnsureInitialised();
  // The negated comparisons also reject NaN values. On rejection the previous values stay in
  // place.
  if (!(nearDistance > 0.0f) || !(farDistance > nearDistance)) {
    LogWarning("camera near %g / far %g are not usable; kept %g / %g", nearDistance, farDistance, State().nearDistance,
               State().farDistance);
    return -1;
  }
  State().nearDistance = nearDistance;
  State().farDistance = farDistance;
  platform::UpdateProjection();
  return 0;
}

int SetupCamera_Perspective(float fov) {
  platform::EnsureInitialised();
  // Accepts only values strictly between 0 and just under pi radians; NaN is rejected as well.
  if (!(fov > 0.0f && fov < 3.14159f)) {
    LogWarning("field of view %g radians is not usable; kept %g", fov, State().fov);
    return -1;
  }
  State().fov = fov;
  platform::UpdateProjection();
  return 0;
}

int SetCameraScreenCenter(float x, float y) {
  platform::EnsureInitialised();
  // Stored without checks, in pixels of the 800 x 480 picture (y down).
  State().centreX = x;
  State().centreY = y;
  platform::UpdateProjection();
  return 0;
}

int SetCameraDotAspect(float aspect) {
  platform::EnsureInitialised();
  if (!(aspect > 0.0f)) return -1;
  State().dotAspect = aspect;
  platform::UpdateProjection();
  return 0;
}

VECTOR GetCameraPosition() {
  platform::EnsureInitialised();
  const glm::vec3& p = State().position;
  return VGet(p.x, p.y, p.z);
}

VECTOR GetCameraTarget() {
  platform::EnsureInitialised();
  const glm::vec3& p = State().target;
  return VGet(p.x, p.y, p.z);
}

// Projects with the current view and projection. x and y come out as pixels of the 800 x 480
// picture, y down. z is depth from 0 to 1 in front of the camera, or -1 behind it or where w is
// about 0. With the default centre, a point on the view axis maps to (400, 240).
VECTOR ConvWorldPosToScreenPos(VECTOR world) {
  const Scene3DState& scene = platform::Current3DState();
  const glm::vec4 clip = scene.projection * scene.view * glm::vec4(world.x, world.y, world.z, 1.0f);
  if (std::fabs(clip.w) < 1e-12f) return VGet(0.0f, 0.0f, -1.0f);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  const float x = (ndc.x + 1.0f) * 0.5f * platform::kScreenWidth3D;
  const float y = (1.0f - ndc.y) * 0.5f * platform::kScreenHeight3D;
  const float z = clip.w > 0.0f ? (ndc.z + 1.0f) * 0.5f : -1.0f;
  return VGet(x, y, z);
}

int SetUseZBuffer3D(bool use) {
  platform::EnsureInitialised();
  // Returning before Touch keeps the version, so queued billboards stay in one batch.
  if (State().scene.zUse == use) return 0;  // unchanged: billboard runs go on
  State().scene.zUse = use;
  platform::Touch();
  return 0;
}

int SetWriteZBuffer3D(bool write) {
  platform::EnsureInitialised();
  if (State().scene.zWrite == write) return 0;  // unchanged: billboard runs go on
  State().scene.zWrite = write;
  platform::Touch();
  return 0;
}

int SetLightEnable(bool enable) {
  platform::EnsureInitialised();
  if (State().scene.lighting == enable) return 0;
  State().scene.lighting = enable;
  platform::Touch();
  return 0;
}

int SetLightDirection(VECTOR direction) {
  platform::EnsureInitialised();
  glm::vec3 d(direction.x, direction.y, direction.z);
  // A zero vector has no direction to normalise.
  if (glm::dot(d, d) < 1e-12f) {
    LogWarning("light direction (0, 0, 0) ignored");
    return -1;
  }
  State().scene.lightDirection = glm::normalize(d);
  platform::Touch();
  return 0;
}

int SetLightDifColor(COLOR_F colour) {
  platform::EnsureInitialised();
  // Stored without clamping.
  State().scene.lightDiffuse = glm::vec3(colour.r, colour.g, colour.b);
  platform::Touch();
  return 0;
}

// Reuses the lowest freed slot, otherwise appends one, so handles already given out stay valid.
// The slot is reset first, so a reused handle starts enabled with white light. Range and
// attenuation are stored as given.
int CreatePointLightHandle(VECTOR position, float range, float atten0, float atten1, float atten2) {
  platform::EnsureInitialised();
  std::vector<platform::PointLightSlot>& lights = State().lights;
  int handle = -1;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    if (!lights[i].used) {
      handle = static_cast<int>(i);
      break;
    }
  }
  if (handle < 0) {
    lights.emplace_back();
    handle = static_cast<int>(lights.size() - 1);
  }
  platform::PointLightSlot& slot = lights[handle];
  slot = platform::PointLightSlot{};
  slot.used = true;
  slot.light.position = glm::vec3(position.x, position.y, position.z);
  slot.light.range = range;
  slot.light.atten0 = atten0;
  slot.light.atten1 = atten1;
  slot.light.atten2 = atten2;
  platform::UpdatePointLights();
  return handle;
}

int SetLightDifColorHandle(int handle, COLOR_F colour) {
  platform::PointLightSlot* slot = platform::FindLight(handle);
  if (!slot) return -1;
  slot->light.diffuse = glm::vec3(colour.r, colour.g, colour.b);
  platform::UpdatePointLights();
  return 0;
}

int SetLightEnableHandle(int handle, bool enable) {
  platform::PointLightSlot* slot = platform::FindLight(handle);
  if (!slot) return -1;
  if (slot->enabled == enable) return 0;
  slot->enabled = enable;
  platform::UpdatePointLights();
  return 0;
}

int GetLightEnableHandle(int handle) {
  const platform::PointLightSlot* slot = platform::FindLight(handle);
  if (!slot) return -1;
  return slot->enabled ? 1 : 0;
}

int SetLightPositionHandle(int handle, VECTOR position) {
  platform::PointLightSlot* slot = platform::FindLight(handle);
  if (!slot) return -1;
  slot->light.position = glm::vec3(position.x, position.y, position.z);
  platform::UpdatePointLights();
  return 0;
}

int DeleteLightHandle(int handle) {
  platform::PointLightSlot* slot = platform::FindLight(handle);
  if (!slot) return -1;
  *slot = platform::PointLightSlot{};
  platform::UpdatePointLights();
  return 0;
}

int DeleteLightHandleAll() {
  // Every handle becomes invalid, and new handles start again at 0.
  State().lights.clear();
  platform::UpdatePointLights();
  return 0;
}

int SetFogEnable(bool enable) {
  platform::EnsureInitialised();
  if (State().scene.fog == enable) return 0;  // unchanged: billboard runs go on
  State().scene.fog = enable;
  platform::Touch();
  return 0;
}

int SetFogColor(int r, int g, int b) {
  platform::EnsureInitialised();
  // Each channel is clamped to 0..255 and scaled to 0..1; for example, 128 becomes about 0.502.
  State().scene.fogColour = glm::vec3(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)) / 255.0f;
  platform::Touch();
  return 0;
}

int SetFogStartEnd(float start, float end) {
  platform::EnsureInitialised();
  // No ordering check between start and end.
  State().scene.fogStart = start;
  State().scene.fogEnd = end;
  platform::Touch();
  return 0;
}

namespace {

// Fills texture, uv, blend and colour of a billboard; false when there is nothing to draw.
bool PrepareBillboard(BillboardDraw& draw, int handle, bool transparent, bool mirror, float& width, float& height) {
  // Fails on an unknown handle or an empty picture. The uv values select the image's rectangle
  // inside its root texture: x 32, width 64 and root width 256 give u from 0.125 to 0.375. Blend
  // mode and brightness come from the 2D draw state at call time.
  const platform::ImageEntry* image = platform::FindImage(handle);
  if (!image || image->width <= 0 || image->height <= 0) return false;
  draw.image = handle;
  draw.texture = image->texture;
  draw.transparent = transparent;
  GetDrawBlendMode(&draw.blendMode, &draw.blendValue);
  int r = 255, g = 255, b = 255;
  GetDrawBright(&r, &g, &b);
  draw.bright = glm::vec3(r, g, b) / 255.0f;
  float u0 = static_cast<float>(image->x) / image->rootWidth;
  float u1 = static_cast<float>(image->x + image->width) / image->rootWidth;
  const float v0 = static_cast<float>(image->y) / image->rootHeight;
  const float v1 = static_cast<float>(image->y + image->height) / image->rootHeight;
  // Swapping u mirrors the picture left to right.
  if (mirror) std::swap(u0, u1);
  draw.uv[0] = glm::vec2(u0, v0);
  draw.uv[1] = glm::vec2(u1, v0);
  draw.uv[2] = glm::vec2(u1, v1);
  draw.uv[3] = glm::vec2(u0, v1);
  width = static_cast<float>(image->width);
  height = static_cast<float>(image->height);
  return true;
}

// Camera-facing axes: the view's right and up directions in world space.
void BillboardAxes(const Scene3DState& scene, glm::vec3& right, glm::vec3& up) {
  // The view's rotation is orthonormal, so its first two rows are the camera's right and up
  // directions in world space. glm indexes [column][row].
  right = glm::vec3(scene.view[0][0], scene.view[1][0], scene.view[2][0]);
  up = glm::vec3(scene.view[0][1], scene.view[1][1], scene.view[2][1]);
}

int Submit(const BillboardDraw& draw) {
  CRenderer3D* renderer = platform::ActiveRenderer3D();
  // With no renderer the draw counts as done (0) but nothing is shown.
  if (!renderer) return 0;
  renderer->DrawBillboard(platform::Current3DState(), draw);
  return 0;
}

}  // namespace

// `size` is the world-space width, and the height keeps the picture's aspect. cx and cy place the
// anchor as fractions of the size, with cy measured from the bottom. Example: size 100 with a 64 x
// 32 picture gives a height of 50; with cx = cy = 0.5 the corners lie at x = +-50, y = +-25.
int DrawBillboard3D(VECTOR position, float cx, float cy, float size, float angle, int handle, bool transparent,
                    bool turn) {
  BillboardDraw draw;
  float imageWidth = 0.0f, imageHeight = 0.0f;
  if (!PrepareBillboard(draw, handle, transparent, turn, imageWidth, imageHeight)) return -1;
  const float width = size;
  const float height = size * imageHeight / imageWidth;
  // Picture-plane corners (x right, y up) relative to the anchor point.
  const float left = -cx * width, right = (1.0f - cx) * width;
  const float bottom = -cy * height, top = (1.0f - cy) * height;
  const float xs[4] = {left, right, right, left};
  const float ys[4] = {top, top, bottom, bottom};
  const float c = std::cos(angle), s = std::sin(angle);
  glm::vec3 axisX, axisY;
  BillboardAxes(platform::Current3DState(), axisX, axisY);
  const glm::vec3 origin(position.x, position.y, position.z);
  for (int i = 0; i < 4; ++i) {
    // Clockwise on screen for a positive angle.
    const float x = xs[i] * c + ys[i] * s;
    const float y = -xs[i] * s + ys[i] * c;
    draw.corners[i] = origin + axisX * x + axisY * y;
  }
  return Submit(draw);
}

// The four corners are given directly as camera-plane offsets (x right, y up) from `position`, in
// the corner order of BillboardDraw. The picture's size is only checked, never used, and no
// mirroring applies.
int DrawModiBillboard3D(VECTOR position, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        int handle, bool transparent) {
  BillboardDraw draw;
  float imageWidth = 0.0f, imageHeight = 0.0f;
  if (!PrepareBillboard(draw, handle, transparent, false, imageWidth, imageHeight)) return -1;
  draw.modi = true;
  const float xs[4] = {x1, x2, x3, x4};
  const float ys[4] = {y1, y2, y3, y4};
  glm::vec3 axisX, axisY;
  BillboardAxes(platform::Current3DState(), axisX, axisY);
  const glm::vec3 origin(position.x, position.y, position.z);
  // Each corner lies in the plane facing the camera, regardless of the quad's shape.
  for (int i = 0; i < 4; ++i) draw.corners[i] = origin + axisX * xs[i] + axisY * ys[i];
  return Submit(draw);
}

}  // namespace vq
