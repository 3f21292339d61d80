#pragma once
// Loaded model data, shared by a model and its duplicates. Everything is already in
// the engine's world coordinates (left-handed: x right, y up, z into the screen).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/renderer3d.h"

namespace vq::platform {

struct ModelFrame {
  std::string name;
  int parent = -1;          // frames are stored parents first
  glm::mat4 local{1.0f};    // relative to the parent, without animation
  std::vector<int> meshes;  // indices into ModelData::meshes
};

struct ModelMesh {
  int frame = -1;
  int material = 0;
  MeshUpload geometry;      // positions relative to the frame
  bool backCulling = true;  // initial culling: off for two-sided materials
};

struct ModelMaterial {
  glm::vec4 diffuse{1.0f};
  glm::vec3 emissive{0.0f};
  int texture = -1;  // index into ModelData::textures
  bool twoSided = false;
};

struct ModelTexture {
  std::string source;  // file path or embedded name
  int image = -1;      // image handle (owned by the model data)
};

struct AnimationChannel {
  std::string node;
  std::vector<std::pair<float, glm::vec3>> positions;
  std::vector<std::pair<float, glm::quat>> rotations;
  std::vector<std::pair<float, glm::vec3>> scales;
};

struct ModelAnimation {
  std::string name;
  float duration = 0.0f;  // in key time units
  std::vector<AnimationChannel> channels;
};

struct ModelData {
  std::string path;
  std::vector<ModelFrame> frames;
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelTexture> textures;
  std::vector<ModelAnimation> animations;

  // Meshes uploaded to the renderer whose serial is rendererSerial.
  std::uint64_t rendererSerial = 0;
  std::vector<std::uint32_t> rendererMeshes;

  ~ModelData();
  // Uploads the meshes to `renderer` unless they already are; false when it failed.
  bool EnsureUploaded(CRenderer3D& renderer);
};

// Reads a model file (and its textures) through the content file layer; nullptr with
// a logged reason when it cannot.
std::shared_ptr<ModelData> LoadModelData(const std::string& path);

// Samples one channel at `time` into a local matrix.
glm::mat4 SampleChannel(const AnimationChannel& channel, float time, const glm::mat4& fallback);

}  // namespace vq::platform
