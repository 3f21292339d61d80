#pragma once
// The 3D half of the backend contract. Shared code (src/platform/render3d_state.cpp,
// src/platform/model/) computes every matrix, light and corner; a renderer only uploads
// meshes and draws what it is given, in submission order. A backend without 3D returns
// nullptr from CBackend::Renderer3D(); the 3D operations then draw nothing.
//
// Conventions: world space is left-handed (x right, y up, z into the screen). Matrices
// are glm (column major) and map world -> clip space with OpenGL's -1..1 depth range.
// Front faces of uploaded meshes run counter-clockwise on the screen when drawn with an
// unmirrored world matrix.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/model.h"

namespace vq {

struct Vertex3D {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 colour{1.0f};  // vertex colour, multiplied with the material's
};

struct MeshUpload {
  std::vector<Vertex3D> vertices;
  std::vector<std::uint32_t> indices;  // triangles
};

struct PointLight3D {
  glm::vec3 position{0.0f};
  glm::vec3 diffuse{1.0f};
  float range = 0.0f;
  float atten0 = 1.0f, atten1 = 0.0f, atten2 = 0.0f;
};

// Everything that applies to a whole batch of draws. `version` changes whenever any
// field changes, so a renderer can skip re-applying unchanged state.
struct Scene3DState {
  std::uint64_t version = 0;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};  // includes the screen centre and pixel aspect
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
  bool zUse = true;
  bool zWrite = true;
  bool lighting = true;
  glm::vec3 lightDirection{1.0f, -1.0f, 1.0f};  // normalised; the way the light travels
  glm::vec3 lightDiffuse{1.0f};
  glm::vec3 ambient{0.3f};  // added to every lit surface
  int pointLightCount = 0;  // lights that are on, at most kMaxActivePointLights
  PointLight3D pointLights[kMaxActivePointLights];
  bool fog = false;
  glm::vec3 fogColour{0.0f};  // 0..1
  float fogStart = 0.0f, fogEnd = 1.0f;
};

struct MeshDraw {
  std::uint32_t mesh = 0;  // from CreateMesh
  glm::mat4 world{1.0f};
  std::uint32_t texture = 0;  // backend texture; 0 = untextured (white)
  int addressU = DX_TEXADDRESS_WRAP, addressV = DX_TEXADDRESS_WRAP;
  glm::mat3 uvTransform{1.0f};  // applied to (u, v, 1)
  glm::vec4 diffuse{1.0f};      // material diffuse x colour scale
  glm::vec3 emissive{0.0f};
  int blendMode = DX_BLENDMODE_ALPHA;
  int blendValue = 255;
  int culling = DX_CULLING_LEFT;
  // For recording and diagnostics only.
  int model = -1, frame = -1, meshIndex = -1;
};

struct BillboardDraw {
  int image = -1;  // image handle (for recording)
  std::uint32_t texture = 0;
  glm::vec3 corners[4];  // world space: top left, top right, bottom right, bottom left
  glm::vec2 uv[4];
  int blendMode = DX_BLENDMODE_NOBLEND;
  int blendValue = 255;
  glm::vec3 bright{1.0f};   // SetDrawBright, 0..1
  bool transparent = true;  // false: the picture's alpha is ignored
  bool modi = false;        // drawn by DrawModiBillboard3D
};

class CRenderer3D {
 public:
  CRenderer3D();
  virtual ~CRenderer3D() = default;
  CRenderer3D(const CRenderer3D&) = delete;
  CRenderer3D& operator=(const CRenderer3D&) = delete;

  // Unique across every renderer made in this process: mesh ids are only valid for
  // the renderer whose serial they were made with.
  std::uint64_t Serial() const { return serial_; }

  // Returns a mesh id > 0, or 0 on failure.
  virtual std::uint32_t CreateMesh(const MeshUpload& mesh) = 0;
  virtual void DeleteMesh(std::uint32_t mesh) = 0;
  virtual void DrawMesh(const Scene3DState& state, const MeshDraw& draw) = 0;
  // Billboards may be batched; the batch ends at the next mesh, Flush or state change.
  virtual void DrawBillboard(const Scene3DState& state, const BillboardDraw& draw) = 0;
  // Draws whatever is batched. Backends call it before 2D drawing, flips and captures.
  virtual void Flush() = 0;
  // Called at the start of each frame's drawing (ClearDrawScreen).
  virtual void BeginFrame() {}
  // Does one slice of the preparation a renderer leaves for later (its shader variants
  // run once ahead of their first use); returns whether some is left. ScreenFlip calls
  // it after every flip but the first, so that the first picture waits for none of it;
  // a renderer finishes what is left before its first draw.
  virtual bool ContinueWarmUp() { return false; }
  // Draw calls issued so far (meshes and billboard batches), for benchmarks.
  virtual std::uint64_t DrawCallCount() const { return 0; }

 private:
  std::uint64_t serial_;
};

}  // namespace vq
