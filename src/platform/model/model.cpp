// Model handles: instances of shared model data with their own placement, materials,
// culling, texture transforms, animation and collision grids.
#include "platform/model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/log.h"
#include "platform/model/collision_grid.h"
#include "platform/model/model_data.h"
#include "platform/render3d_state.h"

namespace vq {
namespace {

using platform::CCollisionGrid;
using platform::ModelData;

// Per-instance addressing and uv transform of one texture, indexed like the model data's textures.
// The defaults are wrap and identity.
struct TextureState {
  int addressU = DX_TEXADDRESS_WRAP, addressV = DX_TEXADDRESS_WRAP;
  glm::mat3 transform{1.0f};
};

// A slot in the instance's attachment list; its position is the attach index handed out. A slot
// with used == false is free and is reused by MV1AttachAnim.
struct Attachment {
  bool used = false;
  std::shared_ptr<ModelData> source;  // keeps the animation alive
  int animation = -1;
  float time = 0.0f;
  // Resolved once at attach time, by frame name, against the target model's frames.
  std::vector<int> channelFrame;  // frame index per channel, -1 when absent
};

// The grid for one collision key, together with the placement that queries use to map segments
// into the grid's model space.
struct CollisionSet {
  CCollisionGrid grid;
  // The divisions asked for; the grid may be finer.
  glm::ivec3 divisions{1, 1, 1};
  glm::mat4 worldToModel{1.0f};  // snapshot of the placement at set-up / refresh
  glm::mat4 modelToWorld{1.0f};
  std::uint64_t poseSerial = 0;  // animation pose the grid was built from
  // False when the placement matrix is singular, for example with a zero scale component. Queries
  // skip such a set.
  bool invertible = true;
};

// A slot of Table(); the handle is its index, and used == false marks a free slot.
struct ModelInstance {
  bool used = false;
  std::shared_ptr<ModelData> data;
  glm::vec3 position{0.0f};
  glm::vec3 scale{1.0f};
  std::vector<int> blendMode, blendParam;  // per material
  std::vector<int> culling;                // per mesh
  std::vector<TextureState> textures;
  COLOR_F difScale{1.0f, 1.0f, 1.0f, 1.0f};
  COLOR_F spcScale{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<Attachment> attachments;
  // Starts at 1 while globalsSerial starts at 0, so the first Globals call computes the
  // transforms.
  std::uint64_t poseSerial = 1;           // changes when the animation pose changes
  std::uint64_t globalsSerial = 0;        // pose that `globals` was computed for
  std::vector<glm::mat4> globals;         // frame -> model space
  // The map is ordered, so the whole-model key -1 is visited first in every loop over it.
  std::map<int, CollisionSet> collision;  // by frame; -1 = every frame
};

// Leaked on purpose: model data releases images and renderer meshes, which must not
// happen during static destruction after the backend is gone.
std::vector<ModelInstance>& Table() {
  static auto* table = new std::vector<ModelInstance>();
  return *table;
}

ModelInstance* Find(int handle) {
  std::vector<ModelInstance>& table = Table();
  // Rejects negative, out-of-range and deleted handles alike.
  if (handle < 0 || handle >= static_cast<int>(table.size()) || !table[handle].used) return nullptr;
  return &table[handle];
}

int NewHandle() {
  std::vector<ModelInstance>& table = Table();
  // The lowest free slot is reused first, so a deleted handle's number can come back for a later
  // model.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i].used) return static_cast<int>(i);
  }
  table.emplace_back();
  return static_cast<int>(table.size() - 1);
}

int AddInstance(std::shared_ptr<ModelData> data) {
  const int handle = NewHandle();
  ModelInstance& model = Table()[handle];
  // Clears everything a previous occupant of this slot left behind.
  model = ModelInstance{};
  model.used = true;
  model.blendMode.assign(data->materials.size(), DX_BLENDMODE_ALPHA);
  model.blendParam.assign(data->materials.size(), 255);
  model.culling.resize(data->meshes.size());
  for (std::size_t i = 0; i < data->meshes.size(); ++i) {
    // The default culling comes from the mesh's own back-culling flag.
    model.culling[i] = data->meshes[i].backCulling ? DX_CULLING_LEFT : DX_CULLING_NONE;
  }
  model.textures.resize(data->textures.size());
  // Moved last, because data is read above.
  model.data = std::move(data);
  return handle;
}

glm::mat4 ModelMatrix(const ModelInstance& model) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), model.position);
  return glm::scale(m, model.scale);
}

// Frame transforms into model space for the current animation pose.
const std::vector<glm::mat4>& Globals(ModelInstance& model) {
  // The cache is reused only when it was computed for the current pose serial and matches this
  // data's frame count.
  if (model.globalsSerial == model.poseSerial && model.globals.size() == model.data->frames.size()) {
    return model.globals;
  }
  const std::vector<platform::ModelFrame>& frames = model.data->frames;
  std::vector<glm::mat4> locals(frames.size());
  // Start from the rest pose. Each attachment then overrides the frames its channels animate, and
  // when two attachments animate the same frame the later slot wins.
  for (std::size_t i = 0; i < frames.size(); ++i) locals[i] = frames[i].local;
  for (const Attachment& attachment : model.attachments) {
    if (!attachment.used) continue;
    // The animation may belong to another model's data, which the attachment's shared pointer
    // keeps alive.
    const platform::ModelAnimation& animation = attachment.source->animations[attachment.animation];
    for (std::size_t c = 0; c < animation.channels.size(); ++c) {
      const int frame = attachment.channelFrame[c];
      // Channels whose node is not in this model are skipped.
      if (frame >= 0)
        locals[frame] = platform::SampleChannel(animation.channels[c], attachment.time, frames[frame].local);
    }
  }
  model.globals.resize(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Reads the parent's global in the same pass, so it relies on each parent preceding its
    // children, as depth-first file order gives.
    model.globals[i] = frames[i].parent >= 0 ? model.globals[frames[i].parent] * locals[i] : locals[i];
  }
  model.globalsSerial = model.poseSerial;
  return model.globals;
}

bool ValidFrame(const ModelInstance& model, int frame) {
  return frame >= 0 && frame < static_cast<int>(model.data->frames.size());
}

void DrawFrameMeshes(int handle, ModelInstance& model, int frame, CRenderer3D& renderer) {
  ModelData& data = *model.data;
  const std::vector<int>& meshes = data.frames[frame].meshes;
  if (meshes.empty()) return;
  // Uploads now if loading could not, for example when no renderer existed at load.
  data.EnsureUploaded(renderer);
  // The frame's pose in model space, then the instance's placement.
  const glm::mat4 world = ModelMatrix(model) * Globals(model)[frame];
  const Scene3DState& state = platform::Current3DState();
  for (int meshIndex : meshes) {
    const platform::ModelMesh& mesh = data.meshes[meshIndex];
    const platform::ModelMaterial& material = data.materials[mesh.material];
    MeshDraw draw;
    draw.mesh = data.rendererMeshes[meshIndex];
    // Meshes the renderer holds no handle for (0) are skipped.
    if (draw.mesh == 0) continue;
    draw.world = world;
    // A material without a texture (-1) leaves the draw's texture, addressing and uv defaults.
    if (material.texture >= 0) {
      const platform::ImageEntry* image = platform::FindImage(data.textures[material.texture].image);
      // If the image is gone, the mesh is drawn without a texture but with this instance's
      // addressing and transform.
      if (image) draw.texture = image->texture;
      const TextureState& texture = model.textures[material.texture];
      draw.addressU = texture.addressU;
      draw.addressV = texture.addressV;
      draw.uvTransform = texture.transform;
    }
    const COLOR_F& scale = model.difScale;
    // Componentwise: a diffuse scale alpha of 0.5 halves the material's alpha. The specular scale
    // is not read here.
    draw.diffuse = material.diffuse * glm::vec4(scale.r, scale.g, scale.b, scale.a);
    draw.emissive = material.emissive;
    draw.blendMode = model.blendMode[mesh.material];
    draw.blendValue = model.blendParam[mesh.material];
    draw.culling = model.culling[meshIndex];
    draw.model = handle;
    draw.frame = frame;
    draw.meshIndex = meshIndex;
    renderer.DrawMesh(state, draw);
  }
}

// Triangles of the given frame (or every frame) in model space at the current pose.
std::vector<CCollisionGrid::Triangle> CollectTriangles(ModelInstance& model, int frameIndex) {
  std::vector<CCollisionGrid::Triangle> triangles;
  const std::vector<glm::mat4>& globals = Globals(model);
  const ModelData& data = *model.data;
  for (int frame = 0; frame < static_cast<int>(data.frames.size()); ++frame) {
    if (frameIndex >= 0 && frame != frameIndex) continue;
    // Numbering restarts for each frame and runs across all of that frame's meshes, which gives
    // the per-frame PolygonIndex.
    int number = 0;
    for (int meshIndex : data.frames[frame].meshes) {
      const MeshUpload& geometry = data.meshes[meshIndex].geometry;
      // Trailing indices that do not make a full triangle are ignored.
      for (std::size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
        CCollisionGrid::Triangle tri;
        // Only the frame transform is applied, not the placement. This is what lets a moved model
        // keep its grid and only replace the placement.
        tri.v0 = glm::vec3(globals[frame] * glm::vec4(geometry.vertices[geometry.indices[i]].position, 1.0f));
        tri.v1 = glm::vec3(globals[frame] * glm::vec4(geometry.vertices[geometry.indices[i + 1]].position, 1.0f));
        tri.v2 = glm::vec3(globals[frame] * glm::vec4(geometry.vertices[geometry.indices[i + 2]].position, 1.0f));
        tri.frame = frame;
        tri.index = number++;
        triangles.push_back(tri);
      }
    }
  }
  return triangles;
}

void Place(ModelInstance& model, CollisionSet& set) {
  set.modelToWorld = ModelMatrix(model);
  const float det = glm::determinant(set.modelToWorld);
  // For example, a scale of (0, 1, 1) gives determinant 0. The identity stored then is never used,
  // because queries skip the set.
  set.invertible = std::fabs(det) > 1e-12f;
  set.worldToModel = set.invertible ? glm::inverse(set.modelToWorld) : glm::mat4(1.0f);
}

void BuildCollision(ModelInstance& model, int frameIndex, CollisionSet& set) {
  set.grid.Build(CollectTriangles(model, frameIndex), set.divisions.x, set.divisions.y, set.divisions.z);
  // Recorded so that MV1RefreshCollInfo can tell whether the pose changed since this build.
  set.poseSerial = model.poseSerial;
  Place(model, set);
}

bool ValidMaterial(const ModelInstance* model, int material) {
  return model && material >= 0 && material < static_cast<int>(model->data->materials.size());
}

}  // namespace

int MV1LoadModel(const char* path) {
  if (!path) return -1;
  std::shared_ptr<ModelData> data = platform::LoadModelData(path);
  if (!data) return -1;
  // The meshes go to the renderer now, while the loading scene or map change shows
  // black, not on the model's first drawn frame.
  if (CRenderer3D* renderer = platform::Backend().Renderer3D()) data->EnsureUploaded(*renderer);
  return AddInstance(std::move(data));
}

int MV1DuplicateModel(int srcHandle) {
  const ModelInstance* source = Find(srcHandle);
  if (!source) return -1;
  // Only the data is shared. Placement, blend settings, culling, textures, colour scales,
  // animations and grids start from their defaults, not from the source's.
  return AddInstance(source->data);
}

int MV1DeleteModel(int handle) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  *model = ModelInstance{};
  return 0;
}

int MV1InitModel() {
  // Slots are reset, not removed, so the table never shrinks and every number can be handed out
  // again.
  for (ModelInstance& model : Table()) model = ModelInstance{};
  return 0;
}

bool MV1IsValidModel(int handle) { return Find(handle) != nullptr; }

int MV1GetFrameNum(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? static_cast<int>(model->data->frames.size()) : -1;
}

const char* MV1GetFrameName(int handle, int frameIndex) {
  const ModelInstance* model = Find(handle);
  if (!model || !ValidFrame(*model, frameIndex)) return "";
  // Points into the shared data, so it stays valid while any instance or attachment still holds
  // that data.
  return model->data->frames[frameIndex].name.c_str();
}

int MV1SearchFrame(int handle, const char* name) {
  const ModelInstance* model = Find(handle);
  if (!model || !name) return -1;
  const auto& frames = model->data->frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // With duplicate names the first frame in file order wins.
    if (frames[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

VECTOR MV1GetFramePosition(int handle, int frameIndex) {
  ModelInstance* model = Find(handle);
  if (!model || !ValidFrame(*model, frameIndex)) return VGet(0.0f, 0.0f, 0.0f);
  // The frame origin through its animated model-space transform and then the placement.
  const glm::vec4 p = ModelMatrix(*model) * Globals(*model)[frameIndex] * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  return VGet(p.x, p.y, p.z);
}

int MV1GetFrameMeshNum(int handle, int frameIndex) {
  const ModelInstance* model = Find(handle);
  if (!model || !ValidFrame(*model, frameIndex)) return -1;
  return static_cast<int>(model->data->frames[frameIndex].meshes.size());
}

bool MV1GetModelBounds(int handle, VECTOR* min, VECTOR* max) {
  ModelInstance* model = Find(handle);
  if (!model) return false;
  const glm::mat4 toWorld = ModelMatrix(*model);
  bool any = false;
  glm::vec3 lo(0.0f), hi(0.0f);
  // Each call collects fresh model-space triangles at the current pose, so the bounds follow
  // animation without a collision set-up.
  for (const CCollisionGrid::Triangle& tri : CollectTriangles(*model, -1)) {
    for (const glm::vec3& v : {tri.v0, tri.v1, tri.v2}) {
      const glm::vec3 w(toWorld * glm::vec4(v, 1.0f));
      if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) continue;
      // The first finite vertex initialises both corners.
      lo = any ? glm::min(lo, w) : w;
      hi = any ? glm::max(hi, w) : w;
      any = true;
    }
  }
  if (!any) return false;
  *min = VGet(lo.x, lo.y, lo.z);
  *max = VGet(hi.x, hi.y, hi.z);
  return true;
}

int MV1DrawFrame(int handle, int frameIndex) {
  ModelInstance* model = Find(handle);
  if (!model || !ValidFrame(*model, frameIndex)) return -1;
  CRenderer3D* renderer = platform::ActiveRenderer3D();
  // Without an active renderer nothing is drawn, but the call still succeeds.
  if (!renderer) return 0;
  DrawFrameMeshes(handle, *model, frameIndex, *renderer);
  return 0;
}

int MV1DrawModel(int handle) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  CRenderer3D* renderer = platform::ActiveRenderer3D();
  if (!renderer) return 0;
  // Each frame draws only its own meshes, so every mesh is drawn once.
  for (int frame = 0; frame < static_cast<int>(model->data->frames.size()); ++frame) {
    DrawFrameMeshes(handle, *model, frame, *renderer);
  }
  return 0;
}

int MV1SetPosition(int handle, VECTOR position) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  // Moving does not change the pose serial. Collision grids see the move only after
  // MV1RefreshCollInfo replaces their placement.
  model->position = glm::vec3(position.x, position.y, position.z);
  return 0;
}

VECTOR MV1GetPosition(int handle) {
  const ModelInstance* model = Find(handle);
  if (!model) return VGet(0.0f, 0.0f, 0.0f);
  return VGet(model->position.x, model->position.y, model->position.z);
}

int MV1SetScale(int handle, VECTOR scale) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  model->scale = glm::vec3(scale.x, scale.y, scale.z);
  return 0;
}

VECTOR MV1GetScale(int handle) {
  const ModelInstance* model = Find(handle);
  if (!model) return VGet(1.0f, 1.0f, 1.0f);
  return VGet(model->scale.x, model->scale.y, model->scale.z);
}

int MV1GetAnimNum(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? static_cast<int>(model->data->animations.size()) : -1;
}

// The name-check flag is ignored: channels are always matched to frames by name.
int MV1AttachAnim(int handle, int animIndex, int srcHandle, bool) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  // A negative source handle means the model's own animations.
  const ModelInstance* source = srcHandle < 0 ? model : Find(srcHandle);
  if (!source || animIndex < 0 || animIndex >= static_cast<int>(source->data->animations.size())) {
    LogWarning("model %d: animation %d not found", handle, animIndex);
    return -1;
  }
  Attachment attachment;
  attachment.used = true;
  attachment.source = source->data;
  attachment.animation = animIndex;
  const auto& channels = source->data->animations[animIndex].channels;
  for (const platform::AnimationChannel& channel : channels) {
    int frame = -1;
    const auto& frames = model->data->frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The first frame with the channel's node name takes the channel.
      if (frames[i].name == channel.node) {
        frame = static_cast<int>(i);
        break;
      }
    }
    attachment.channelFrame.push_back(frame);
  }
  std::vector<Attachment>& attachments = model->attachments;
  int index = -1;
  // The first free slot is reused, so a detached index can be handed out again; otherwise the list
  // grows by one.
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    if (!attachments[i].used) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) {
    attachments.emplace_back();
    index = static_cast<int>(attachments.size() - 1);
  }
  attachments[index] = std::move(attachment);
  // A new attachment changes the pose, so the cached globals and collision grids become stale.
  ++model->poseSerial;
  return index;
}

namespace {
Attachment* FindAttachment(ModelInstance* model, int attachIndex) {
  if (!model || attachIndex < 0 || attachIndex >= static_cast<int>(model->attachments.size())) return nullptr;
  Attachment& attachment = model->attachments[attachIndex];
  return attachment.used ? &attachment : nullptr;
}
}  // namespace

int MV1DetachAnim(int handle, int attachIndex) {
  ModelInstance* model = Find(handle);
  Attachment* attachment = FindAttachment(model, attachIndex);
  if (!attachment) return -1;
  *attachment = Attachment{};
  ++model->poseSerial;
  return 0;
}

int MV1SetAttachAnimTime(int handle, int attachIndex, float time) {
  ModelInstance* model = Find(handle);
  Attachment* attachment = FindAttachment(model, attachIndex);
  if (!attachment) return -1;
  const float total = attachment->source->animations[attachment->animation].duration;
  // A negative duration clamps to 0. With a total of 1000, a time of 1500 becomes 1000 and a time
  // of -5 becomes 0.
  const float clamped = std::clamp(time, 0.0f, std::max(total, 0.0f));
  // Only a real change bumps the serial, so setting the same time every frame keeps the cached
  // globals and grids valid.
  if (clamped != attachment->time) {
    attachment->time = clamped;
    ++model->poseSerial;
  }
  return 0;
}

float MV1GetAttachAnimTime(int handle, int attachIndex) {
  const Attachment* attachment = FindAttachment(Find(handle), attachIndex);
  return attachment ? attachment->time : -1.0f;
}

float MV1GetAttachAnimTotalTime(int handle, int attachIndex) {
  const Attachment* attachment = FindAttachment(Find(handle), attachIndex);
  return attachment ? attachment->source->animations[attachment->animation].duration : -1.0f;
}

int MV1GetMaterialNum(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? static_cast<int>(model->data->materials.size()) : -1;
}

int MV1SetMaterialDrawBlendMode(int handle, int materialIndex, int blendMode) {
  ModelInstance* model = Find(handle);
  if (!ValidMaterial(model, materialIndex)) return -1;
  // Stored as given; any value is accepted.
  model->blendMode[materialIndex] = blendMode;
  return 0;
}

int MV1SetMaterialDrawBlendParam(int handle, int materialIndex, int blendParam) {
  ModelInstance* model = Find(handle);
  if (!ValidMaterial(model, materialIndex)) return -1;
  // For example, 300 is stored as 255 and -4 as 0.
  model->blendParam[materialIndex] = std::clamp(blendParam, 0, 255);
  return 0;
}

int MV1GetMaterialDrawBlendMode(int handle, int materialIndex) {
  const ModelInstance* model = Find(handle);
  if (!ValidMaterial(model, materialIndex)) return -1;
  return model->blendMode[materialIndex];
}

int MV1GetMaterialDrawBlendParam(int handle, int materialIndex) {
  const ModelInstance* model = Find(handle);
  if (!ValidMaterial(model, materialIndex)) return -1;
  return model->blendParam[materialIndex];
}

int MV1GetMeshNum(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? static_cast<int>(model->data->meshes.size()) : -1;
}

int MV1GetMeshBackCulling(int handle, int meshIndex) {
  const ModelInstance* model = Find(handle);
  if (!model || meshIndex < 0 || meshIndex >= static_cast<int>(model->culling.size())) return -1;
  return model->culling[meshIndex];
}

int MV1SetMeshBackCulling(int handle, int meshIndex, int cullingMode) {
  ModelInstance* model = Find(handle);
  if (!model || meshIndex < 0 || meshIndex >= static_cast<int>(model->culling.size())) return -1;
  // Only 0, 1 and 2 are accepted.
  if (cullingMode < DX_CULLING_NONE || cullingMode > DX_CULLING_RIGHT) return -1;
  model->culling[meshIndex] = cullingMode;
  return 0;
}

int MV1GetTextureNum(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? static_cast<int>(model->textures.size()) : -1;
}

int MV1SetTextureAddressMode(int handle, int texIndex, int modeU, int modeV) {
  ModelInstance* model = Find(handle);
  if (!model || texIndex < 0 || texIndex >= static_cast<int>(model->textures.size())) return -1;
  // Only 1 to 3 are accepted; anything else leaves both axes unchanged.
  auto valid = [](int mode) { return mode >= DX_TEXADDRESS_WRAP && mode <= DX_TEXADDRESS_CLAMP; };
  if (!valid(modeU) || !valid(modeV)) return -1;
  model->textures[texIndex].addressU = modeU;
  model->textures[texIndex].addressV = modeV;
  return 0;
}

int MV1SetTextureAddressTransform(int handle, int texIndex, float transU, float transV, float scaleU, float scaleV,
                                  float rotCenterU, float rotCenterV, float rotation) {
  ModelInstance* model = Find(handle);
  if (!model || texIndex < 0 || texIndex >= static_cast<int>(model->textures.size())) return -1;
  // uv' = R * (S * uv - c) + c + t, as a 3 x 3 matrix on (u, v, 1).
  const float c = std::cos(rotation), s = std::sin(rotation);
  glm::mat3 m(1.0f);
  // Columns 0 and 1 are R times S. Example: a quarter turn (c = 0, s = 1) around centre (0.5, 0.5)
  // gives a rotated centre of (-0.5, 0.5), so column 2 is (1, 0) plus the translation, and uv
  // (0.5, 0.5) maps to itself.
  m[0] = glm::vec3(c * scaleU, s * scaleU, 0.0f);
  m[1] = glm::vec3(-s * scaleV, c * scaleV, 0.0f);
  const glm::vec2 centre(rotCenterU, rotCenterV);
  const glm::vec2 rotatedCentre(c * centre.x - s * centre.y, s * centre.x + c * centre.y);
  m[2] = glm::vec3(centre - rotatedCentre + glm::vec2(transU, transV), 1.0f);
  // Read at draw time by every mesh whose material uses this texture.
  model->textures[texIndex].transform = m;
  return 0;
}

int MV1ResetTextureAddressTransform(int handle, int texIndex) {
  ModelInstance* model = Find(handle);
  if (!model || texIndex < 0 || texIndex >= static_cast<int>(model->textures.size())) return -1;
  model->textures[texIndex].transform = glm::mat3(1.0f);
  return 0;
}

int MV1SetDifColorScale(int handle, COLOR_F scale) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  model->difScale = scale;
  return 0;
}

COLOR_F MV1GetDifColorScale(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? model->difScale : COLOR_F{};
}

int MV1SetSpcColorScale(int handle, COLOR_F scale) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  // Stored only; drawing does not read it.
  model->spcScale = scale;
  return 0;
}

COLOR_F MV1GetSpcColorScale(int handle) {
  const ModelInstance* model = Find(handle);
  return model ? model->spcScale : COLOR_F{};
}

int MV1SetupCollInfo(int handle, int frameIndex, int xDivNum, int yDivNum, int zDivNum) {
  ModelInstance* model = Find(handle);
  // -1 selects the whole-model grid. Other negatives pass this check and are rejected on the next
  // line.
  if (!model || (frameIndex >= 0 && !ValidFrame(*model, frameIndex))) return -1;
  if (frameIndex < -1) return -1;
  // Creates the set on first use. An existing set for the same key is rebuilt with the new
  // divisions.
  CollisionSet& set = model->collision[frameIndex];
  // At least 1 here; the grid also caps each axis at 256.
  set.divisions = glm::ivec3(std::max(xDivNum, 1), std::max(yDivNum, 1), std::max(zDivNum, 1));
  BuildCollision(*model, frameIndex, set);
  return 0;
}

int MV1GetCollInfoDivisions(int handle, int frameIndex, int* xDiv, int* yDiv, int* zDiv) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  // The key must match exactly; -1 asks for the whole-model grid.
  const auto found = model->collision.find(frameIndex);
  if (found == model->collision.end()) return -1;
  const glm::ivec3 d = found->second.grid.Divisions();
  *xDiv = d.x;
  *yDiv = d.y;
  *zDiv = d.z;
  return 0;
}

int MV1RefreshCollInfo(int handle, int frameIndex) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  bool any = false;
  // A negative frame index refreshes every set, not only the whole-model one.
  for (auto& [frame, set] : model->collision) {
    if (frameIndex >= 0 && frame != frameIndex) continue;
    any = true;
    // The grid lives in model space: a move only replaces the placement; a new
    // animation pose needs the triangles again.
    if (set.poseSerial != model->poseSerial) {
      // Rebuilding also refreshes the placement, through BuildCollision.
      BuildCollision(*model, frame, set);
    } else {
      Place(*model, set);
    }
  }
  // -1 when no set matched, for example before any set-up.
  return any ? 0 : -1;
}

int MV1TerminateCollInfo(int handle, int frameIndex) {
  ModelInstance* model = Find(handle);
  if (!model) return -1;
  // Any negative index removes every set, including per-frame ones.
  if (frameIndex < 0) {
    model->collision.clear();
  } else {
    model->collision.erase(frameIndex);
  }
  return 0;
}

MV1_COLL_RESULT_POLY MV1CollCheck_Line(int handle, int frameIndex, VECTOR start, VECTOR end) {
  MV1_COLL_RESULT_POLY result;
  ModelInstance* model = Find(handle);
  if (!model) return result;
  const glm::vec3 worldStart(start.x, start.y, start.z), worldEnd(end.x, end.y, end.z);
  // Larger than any valid t (0 to 1), so the first hit found is taken.
  float bestT = 2.0f;
  const CollisionSet* bestSet = nullptr;
  int bestTriangle = -1;
  // With frameIndex -1, every set is searched unfiltered. A frame then found in both the
  // whole-model grid and its own grid is tested twice.
  for (const auto& [frame, set] : model->collision) {
    int filter = -1;
    if (frameIndex >= 0) {
      if (frame == frameIndex) {
        filter = -1;
      } else if (frame == -1) {
        filter = frameIndex;  // the whole-model grid, restricted to that frame
      } else {
        // Grids of other frames cannot hold the requested frame's triangles.
        continue;
      }
    }
    if (!set.invertible) continue;
    // An affine map keeps the fraction along a segment, so the t found in model space also applies
    // to the world segment.
    const glm::vec3 a(set.worldToModel * glm::vec4(worldStart, 1.0f));
    const glm::vec3 b(set.worldToModel * glm::vec4(worldEnd, 1.0f));
    const CCollisionGrid::Hit hit = set.grid.Segment(a, b, filter);
    // Strictly less, so on a tie the set visited first keeps the hit; map order puts the
    // whole-model grid first.
    if (hit.hit && hit.t < bestT) {
      bestT = hit.t;
      bestSet = &set;
      bestTriangle = hit.triangle;
    }
  }
  if (!bestSet) return result;
  const CCollisionGrid::Triangle& tri = bestSet->grid.Triangles()[bestTriangle];
  // The hit point is computed from the world segment, not mapped back from model space.
  const glm::vec3 p = worldStart + (worldEnd - worldStart) * bestT;
  const glm::vec3 v0(bestSet->modelToWorld * glm::vec4(tri.v0, 1.0f));
  const glm::vec3 v1(bestSet->modelToWorld * glm::vec4(tri.v1, 1.0f));
  const glm::vec3 v2(bestSet->modelToWorld * glm::vec4(tri.v2, 1.0f));
  // Front faces run counter-clockwise on the screen, so this points towards their viewer.
  glm::vec3 normal = glm::cross(v2 - v0, v1 - v0);
  const float length = glm::length(normal);
  // A degenerate triangle leaves a zero normal.
  if (length > 0.0f) normal /= length;
  result.HitFlag = 1;
  result.HitPosition = VGet(p.x, p.y, p.z);
  result.FrameIndex = tri.frame;
  // The per-frame triangle number assigned in CollectTriangles.
  result.PolygonIndex = tri.index;
  result.Normal = VGet(normal.x, normal.y, normal.z);
  return result;
}

}  // namespace vq
