// Model files through Assimp, read with the content file layer.
//
// Handedness: Assimp hands every format over right-handed (x right, y up, z towards
// the viewer); its DirectX importer has already mirrored the left-handed .x data into
// that space and flipped the winding. aiProcess_MakeLeftHanded then negates z of every
// position, normal, node transform and animation key, which puts glTF and .x alike
// into our world (z into the screen). The winding is deliberately not flipped again:
// mirroring the world and the viewer together keeps the on-screen order of a
// triangle's corners, so front faces stay counter-clockwise on the screen.
// Texture coordinates are flipped back to a top-left origin (aiProcess_FlipUVs) to
// match image rows, which are stored top row first.
#include <algorithm>
#include <cctype>
#include <cstring>

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "platform/model/model_data.h"
#include "platform/model/model_limits.h"

namespace vq::platform {
namespace {

// Streams not yet destroyed. Some importers close their streams, some delete them and some
// lose them when they fail part-way; whatever is left when the IO system goes is freed then.
using streamSet = std::shared_ptr<std::vector<Assimp::IOStream*>>;

// Serves one whole file from memory. The stream adds itself to the shared open set when
// constructed and removes itself when destroyed, so CContentIOSystem can delete whatever streams
// an importer leaves behind.
class CMemoryStream final : public Assimp::IOStream {
 public:
  // The stream holds its own reference to the set, so the erase in its destructor remains valid
  // whichever of the stream and the IO system goes first.
  CMemoryStream(std::vector<std::uint8_t> bytes, streamSet open) : bytes_(std::move(bytes)), open_(std::move(open)) {
    open_->push_back(this);
  }
  ~CMemoryStream() override { std::erase(*open_, this); }
  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0) return 0;
    // Only whole items of `size` bytes are read. With 10 bytes left and size 4, two items are
    // read, which is 8 bytes, and the remaining partial item stays unread.
    const size_t available = (bytes_.size() - position_) / size;
    const size_t n = std::min(count, available);
    if (n == 0) return 0;  // an empty file has no data pointer to copy from
    std::memcpy(buffer, bytes_.data() + position_, n * size);
    position_ += n * size;
    return n;
  }
  // The stream is read-only, so writes always report 0 items.
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    size_t target = 0;
    switch (origin) {
      case aiOrigin_SET:
        target = offset;
        break;
      case aiOrigin_CUR:
        target = position_ + offset;
        break;
      case aiOrigin_END:
        // An offset larger than the file wraps this unsigned subtraction to a huge target, which
        // the range check below refuses.
        target = bytes_.size() - offset;
        break;
      default:
        return aiReturn_FAILURE;
    }
    // Seeking exactly to the end is allowed, and a Read made from there returns 0.
    if (target > bytes_.size()) return aiReturn_FAILURE;
    position_ = target;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return position_; }
  size_t FileSize() const override { return bytes_.size(); }
  void Flush() override {}

 private:
  std::vector<std::uint8_t> bytes_;
  size_t position_ = 0;
  streamSet open_;
};

// Gives Assimp the content files (plain or inside archives), read-only.
// Files past kMaxModelFileBytes (a model's buffers too) are not opened.
class CContentIOSystem final : public Assimp::IOSystem {
 public:
  ~CContentIOSystem() override {
    while (!open_->empty()) delete open_->back();  // each destructor takes itself out
  }
  // A negative size means the content layer cannot find the file. LoadModelData uses the same
  // test.
  bool Exists(const char* file) const override { return FileRead_size(file) >= 0; }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override {
    // Any mode that asks for writing or appending is refused, so only reads reach the content
    // files.
    if (std::strchr(mode, 'w') || std::strchr(mode, 'a')) return nullptr;
    // A missing file gives a size of -1, which passes this test and then fails in ReadContentFile.
    if (FileRead_size(file) > kMaxModelFileBytes) return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!ReadContentFile(file, bytes)) return nullptr;
    return new CMemoryStream(std::move(bytes), open_);
  }
  // Deleting the stream also removes it from the open set through its destructor.
  void Close(Assimp::IOStream* stream) override { delete stream; }

 private:
  streamSet open_ = std::make_shared<std::vector<Assimp::IOStream*>>();
};

// Backslashes become slashes, so Extension, the model directory and the texture paths need to
// search only for '/'.
std::string Normalise(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Returns the lower-case text after the last dot. "Model.GLB" gives "glb", while "dir.v2/model"
// gives empty because its dot lies in a directory name.
std::string Extension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// glm's constructor takes its values column by column, so each group of four arguments is one
// column and the translation a4, b4, c4 lands in column 3.
glm::mat4 ToGlm(const aiMatrix4x4& m) {
  // aiMatrix4x4 is row major; glm is column major.
  return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4);
}

// Returns an image handle, or -1 after logging the reason for an embedded texture. There are three
// sources: a compressed embedded image, raw embedded texels, and a file next to the model.
int LoadTextureImage(const aiScene* scene, const std::string& modelDir, const std::string& source,
                     const std::string& modelPath) {
  // Assimp names embedded textures '*' followed by an index, and the scene resolves that name.
  if (!source.empty() && source[0] == '*') {
    const aiTexture* texture = scene->GetEmbeddedTexture(source.c_str());
    if (!texture) {
      LogContentProblem(modelPath, "model \"%s\": embedded texture \"%s\" missing", modelPath.c_str(), source.c_str());
      return -1;
    }
    // A height of 0 marks a compressed image file of mWidth bytes stored in pcData.
    if (texture->mHeight == 0) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(texture->pcData);
      std::vector<std::uint8_t> bytes(data, data + texture->mWidth);
      std::vector<std::uint8_t> rgba;
      int width = 0, height = 0;
      if (!DecodePicture(bytes, rgba, width, height)) {
        LogContentProblem(modelPath, "model \"%s\": embedded texture \"%s\" could not be decoded", modelPath.c_str(),
                          source.c_str());
        return -1;
      }
      return MakeGraphFromRgba(width, height, rgba.data());
    }
    // Raw texels are checked against kMaxPictureSide before the RGBA buffer is allocated. A
    // compressed image is left for DecodePicture to judge.
    if (texture->mWidth > static_cast<unsigned>(kMaxPictureSide) ||
        texture->mHeight > static_cast<unsigned>(kMaxPictureSide)) {
      LogContentProblem(modelPath,
                        "model \"%s\": embedded texture \"%s\" of %u x %u pixels is past the limit of %d on a side",
                        modelPath.c_str(), source.c_str(), texture->mWidth, texture->mHeight, kMaxPictureSide);
      return -1;
    }
    // Each aiTexel is copied field by field into RGBA byte order.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(texture->mWidth) * texture->mHeight * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(texture->mWidth) * texture->mHeight; ++i) {
      const aiTexel& texel = texture->pcData[i];
      rgba[i * 4 + 0] = texel.r;
      rgba[i * 4 + 1] = texel.g;
      rgba[i * 4 + 2] = texel.b;
      rgba[i * 4 + 3] = texel.a;
    }
    return MakeGraphFromRgba(static_cast<int>(texture->mWidth), static_cast<int>(texture->mHeight), rgba.data());
  }
  // External textures are taken relative to the model's directory. Leading "./" is dropped, so
  // "./tex/a.png" in "models/" becomes "models/tex/a.png".
  std::string relative = Normalise(source);
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  return LoadGraph(modelDir + relative);
}

// Makes one ModelMaterial per Assimp material, in the same order, so that a mesh's mMaterialIndex
// indexes data.materials. Textures are shared between materials by their source name.
void ReadMaterials(const aiScene* scene, const std::string& modelDir, ModelData& data) {
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial* source = scene->mMaterials[i];
    ModelMaterial material;
    aiColor4D colour;
    // The base colour is preferred, then the diffuse colour. If neither is present, the material
    // keeps its default white.
    if (source->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
        source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
      material.diffuse = glm::vec4(colour.r, colour.g, colour.b, colour.a);
    }
    // Some formats carry the opacity in the colour's alpha and report it again as the
    // opacity (glTF); others keep the colour's alpha 1 and the opacity apart. It is
    // applied once either way.
    float opacity = 1.0f;
    // Example: a glTF colour with alpha 0.5 and an opacity of 0.5 keeps alpha 0.5 rather than
    // 0.25, while a colour with alpha 1 and an opacity of 0.3 gets 0.3.
    if (source->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && material.diffuse.a == 1.0f) {
      material.diffuse.a = opacity;
    }
    aiColor3D emissive;
    if (source->Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS) {
      material.emissive = glm::vec3(emissive.r, emissive.g, emissive.b);
    }
    int twoSided = 0;
    if (source->Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) material.twoSided = twoSided != 0;
    aiString texturePath;
    if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texturePath) == AI_SUCCESS ||
        source->GetTexture(aiTextureType_BASE_COLOR, 0, &texturePath) == AI_SUCCESS) {
      const std::string name = texturePath.C_Str();
      // Two materials naming the same source share one texture entry and one image handle, so the
      // destructor deletes that handle once.
      auto found = std::find_if(data.textures.begin(), data.textures.end(),
                                [&](const ModelTexture& t) { return t.source == name; });
      if (found == data.textures.end()) {
        ModelTexture texture;
        texture.source = name;
        // A failed load still stores an entry with -1, so the same name is not loaded again by
        // later materials.
        texture.image = LoadTextureImage(scene, modelDir, name, data.path);
        data.textures.push_back(texture);
        found = data.textures.end() - 1;
      }
      material.texture = static_cast<int>(found - data.textures.begin());
    }
    data.materials.push_back(material);
  }
  // At least one material always exists, so the clamp in ReadNode never yields -1.
  if (data.materials.empty()) data.materials.emplace_back();
}

// Copies the vertices one to one, keeps only three-index faces as triangles, and computes normals
// when the mesh has none.
MeshUpload ReadGeometry(const aiMesh* mesh) {
  MeshUpload upload;
  upload.vertices.resize(mesh->mNumVertices);
  for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
    Vertex3D& out = upload.vertices[v];
    out.position = glm::vec3(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
    // A vertex attribute missing from the mesh keeps Vertex3D's default value. Only the first UV
    // set and the first colour set are read.
    if (mesh->mNormals) out.normal = glm::vec3(mesh->mNormals[v].x, mesh->mNormals[v].y, mesh->mNormals[v].z);
    if (mesh->mTextureCoords[0]) out.uv = glm::vec2(mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y);
    if (mesh->mColors[0]) {
      const aiColor4D& c = mesh->mColors[0][v];
      out.colour = glm::vec4(c.r, c.g, c.b, c.a);
    }
  }
  // The reserve covers every face, even though faces that are not triangles are skipped below.
  upload.indices.reserve(static_cast<std::size_t>(mesh->mNumFaces) * 3);
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines have no surface
    for (int k = 0; k < 3; ++k) upload.indices.push_back(face.mIndices[k]);
  }
  if (!mesh->mNormals) {
    // Made here rather than by Assimp, whose normals would follow its right-handed winding
    // rule and point away from the front faces in our space. Area-weighted face normals.
    for (Vertex3D& v : upload.vertices) v.normal = glm::vec3(0.0f);
    for (std::size_t i = 0; i + 2 < upload.indices.size(); i += 3) {
      Vertex3D& a = upload.vertices[upload.indices[i]];
      Vertex3D& b = upload.vertices[upload.indices[i + 1]];
      Vertex3D& c = upload.vertices[upload.indices[i + 2]];
      // The length of this cross product is twice the triangle's area, so larger triangles weigh
      // more. Taking (c−a)×(b−a) gives the opposite sign of (b−a)×(c−a).
      const glm::vec3 n = glm::cross(c.position - a.position, b.position - a.position);
      a.normal += n;
      b.normal += n;
      c.normal += n;
    }
    for (Vertex3D& v : upload.vertices) {
      const float length = glm::length(v.normal);
      // A vertex used by no triangle, or whose face normals cancel out, gets +y.
      v.normal = length > 0.0f ? v.normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
  }
  return upload;
}

// Assimp adds a root node of its own when a file has several top-level frames; a root
// without meshes and without a name of the file's is not a frame.
bool IsSyntheticRoot(const aiNode* node) {
  // Only a parentless node can be the importer's root, and a root that carries meshes is always
  // kept as a frame.
  if (node->mParent || node->mNumMeshes > 0) return false;
  const std::string name = node->mName.C_Str();
  return name.empty() || name == "ROOT" || name[0] == '$';
}

// The imported scene against the limits, walked without recursion; ReadNode below recurses
// only over scenes that passed.
std::string CheckImportedScene(const aiScene* scene) {
  // The counts are summed in 64 bits, so many meshes' unsigned counts cannot wrap.
  std::int64_t vertices = 0, faces = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    vertices += scene->mMeshes[i]->mNumVertices;
    faces += scene->mMeshes[i]->mNumFaces;
  }
  if (vertices > kMaxModelVertices) {
    return std::to_string(vertices) + " vertices is past the limit of " + std::to_string(kMaxModelVertices);
  }
  if (faces > kMaxModelFaces) {
    return std::to_string(faces) + " faces is past the limit of " + std::to_string(kMaxModelFaces);
  }
  // An explicit stack of (node, depth) pairs, starting with the root at depth 1.
  std::vector<std::pair<const aiNode*, int>> pending = {{scene->mRootNode, 1}};
  int nodes = 0;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    // The extra 1 allows for a root that the importer adds, so a file may still bring
    // kMaxModelNodes frames of its own.
    if (++nodes > kMaxModelNodes + 1) return "more nodes than the limit of " + std::to_string(kMaxModelNodes);
    if (depth > kMaxModelNodeDepth + 1) {  // the importer may add a root of its own
      return "the node hierarchy is deeper than the limit of " + std::to_string(kMaxModelNodeDepth);
    }
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      // ReadNode indexes scene->mMeshes with these values without checking them again.
      if (node->mMeshes[i] >= scene->mNumMeshes) return "a node names a mesh that does not exist";
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i) pending.emplace_back(node->mChildren[i], depth + 1);
  }
  return {};
}

// Walks the tree depth-first in pre-order. Each frame is appended after its parent, which gives
// the parents-first order of data.frames.
void ReadNode(const aiScene* scene, const aiNode* node, int parent, const glm::mat4& inherited, ModelData& data) {
  int self = parent;
  // A synthetic root makes no frame. Its transform is carried into its children's local matrices,
  // and its children become roots with parent -1. After a real frame, carry resets to identity
  // because children are relative to that frame.
  glm::mat4 carry = inherited * ToGlm(node->mTransformation);
  if (!IsSyntheticRoot(node)) {
    ModelFrame frame;
    frame.name = node->mName.C_Str();
    frame.parent = parent;
    frame.local = carry;
    self = static_cast<int>(data.frames.size());
    data.frames.push_back(frame);
    carry = glm::mat4(1.0f);
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const aiMesh* source = scene->mMeshes[node->mMeshes[i]];
      ModelMesh mesh;
      mesh.frame = self;
      // A material index past the list falls back to the last material.
      mesh.material =
          std::min<int>(static_cast<int>(source->mMaterialIndex), static_cast<int>(data.materials.size()) - 1);
      mesh.geometry = ReadGeometry(source);
      // Two-sided materials start with back-face culling off.
      mesh.backCulling = !data.materials[mesh.material].twoSided;
      data.frames[self].meshes.push_back(static_cast<int>(data.meshes.size()));
      data.meshes.push_back(std::move(mesh));
    }
  }
  // Recursion depth is bounded by the depth limit that CheckImportedScene has already applied.
  for (unsigned i = 0; i < node->mNumChildren; ++i) ReadNode(scene, node->mChildren[i], self, carry, data);
}

// Keys are copied in the order the file gives them, with times in key units. SampleKeys' binary
// search needs those times to be ascending.
void ReadAnimations(const aiScene* scene, ModelData& data) {
  for (unsigned i = 0; i < scene->mNumAnimations; ++i) {
    const aiAnimation* source = scene->mAnimations[i];
    ModelAnimation animation;
    animation.name = source->mName.C_Str();
    animation.duration = static_cast<float>(source->mDuration);
    for (unsigned c = 0; c < source->mNumChannels; ++c) {
      const aiNodeAnim* node = source->mChannels[c];
      AnimationChannel channel;
      channel.node = node->mNodeName.C_Str();
      for (unsigned k = 0; k < node->mNumPositionKeys; ++k) {
        const aiVectorKey& key = node->mPositionKeys[k];
        channel.positions.emplace_back(static_cast<float>(key.mTime),
                                       glm::vec3(key.mValue.x, key.mValue.y, key.mValue.z));
      }
      for (unsigned k = 0; k < node->mNumRotationKeys; ++k) {
        const aiQuatKey& key = node->mRotationKeys[k];
        // glm::quat's constructor takes w first.
        channel.rotations.emplace_back(static_cast<float>(key.mTime),
                                       glm::quat(key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z));
      }
      for (unsigned k = 0; k < node->mNumScalingKeys; ++k) {
        const aiVectorKey& key = node->mScalingKeys[k];
        channel.scales.emplace_back(static_cast<float>(key.mTime), glm::vec3(key.mValue.x, key.mValue.y, key.mValue.z));
      }
      animation.channels.push_back(std::move(channel));
    }
    data.animations.push_back(std::move(animation));
  }
}

// The caller must pass a non-empty vector. A time before the first key or after the last one holds
// that key's value.
template <typename T, typename Lerp>
T SampleKeys(const std::vector<std::pair<float, T>>& keys, float time, Lerp lerp) {
  if (time <= keys.front().first) return keys.front().second;
  if (time >= keys.back().first) return keys.back().second;
  // upper_bound finds the first key later than `time`. Because `time` lies strictly inside the key
  // range, next is never begin(), so prev is valid. With keys at 0, 10 and 20 and a time of 15:
  // next is 20, prev is 10, and f = 0.5.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const std::pair<float, T>& key) { return t < key.first; });
  const auto prev = next - 1;
  const float span = next->first - prev->first;
  // Two keys with the same time give a span of 0, and the earlier key's value is used.
  const float f = span > 0.0f ? (time - prev->first) / span : 0.0f;
  return lerp(prev->second, next->second, f);
}

}  // namespace

// Breaks the fallback matrix into translation, rotation and scale, replaces each part that has
// keys, and rebuilds the matrix as translation × rotation × scale.
glm::mat4 SampleChannel(const AnimationChannel& channel, float time, const glm::mat4& fallback) {
  glm::vec3 translation(fallback[3]);
  // Scale is taken as the length of each axis column, so any shear in the fallback is not kept.
  glm::vec3 scale(glm::length(glm::vec3(fallback[0])), glm::length(glm::vec3(fallback[1])),
                  glm::length(glm::vec3(fallback[2])));
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  // Rotation is extracted from the fallback only when no rotation keys exist. It needs every scale
  // above 0; otherwise the rotation stays identity.
  if (channel.rotations.empty() && scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f) {
    rotation = glm::quat_cast(glm::mat3(glm::vec3(fallback[0]) / scale.x, glm::vec3(fallback[1]) / scale.y,
                                        glm::vec3(fallback[2]) / scale.z));
  }
  if (!channel.positions.empty()) {
    translation = SampleKeys(channel.positions, time,
                             [](const glm::vec3& a, const glm::vec3& b, float f) { return glm::mix(a, b, f); });
  }
  if (!channel.rotations.empty()) {
    rotation = SampleKeys(channel.rotations, time,
                          [](const glm::quat& a, const glm::quat& b, float f) { return glm::slerp(a, b, f); });
  }
  if (!channel.scales.empty()) {
    scale = SampleKeys(channel.scales, time,
                       [](const glm::vec3& a, const glm::vec3& b, float f) { return glm::mix(a, b, f); });
  }
  // The quaternion is normalised so that mat4_cast yields a pure rotation before the columns are
  // scaled.
  glm::mat4 m = glm::mat4_cast(glm::normalize(rotation));
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(translation, 1.0f);
  return m;
}

// A serial of 0 means the meshes were never uploaded. The meshes are deleted only if the current
// renderer carries the serial they were uploaded under. Image handles are deleted in every case.
ModelData::~ModelData() {
  if (rendererSerial != 0) {
    CRenderer3D* renderer = Backend().Renderer3D();
    if (renderer && renderer->Serial() == rendererSerial) {
      for (std::uint32_t mesh : rendererMeshes) renderer->DeleteMesh(mesh);
    }
  }
  for (const ModelTexture& texture : textures) {
    if (texture.image >= 0) DeleteGraph(texture.image);
  }
}

bool ModelData::EnsureUploaded(CRenderer3D& renderer) {
  // A matching serial means the meshes are already on this renderer. Any other serial rebuilds the
  // list from scratch.
  if (rendererSerial == renderer.Serial()) return true;
  rendererMeshes.clear();
  // Handles are stored in mesh order, so rendererMeshes[i] belongs to meshes[i].
  for (const ModelMesh& mesh : meshes) rendererMeshes.push_back(renderer.CreateMesh(mesh.geometry));
  rendererSerial = renderer.Serial();
  return true;
}

// Each step that fails logs its reason and returns nullptr, in this order: extension, size, byte
// prescan, import, scene limits. Only then is the scene converted.
std::shared_ptr<ModelData> LoadModelData(const std::string& rawPath) {
  const std::string path = Normalise(rawPath);
  const std::string ext = Extension(path);
  if (ext != "gltf" && ext != "glb" && ext != "x") {
    LogContentProblem(rawPath, "model \"%s\": only .gltf, .glb and .x files are read", rawPath.c_str());
    return nullptr;
  }
  const std::int64_t size = FileRead_size(path.c_str());
  if (size < 0) {
    LogContentProblem(rawPath, "model \"%s\" not found", rawPath.c_str());
    return nullptr;
  }
  if (size > kMaxModelFileBytes) {
    LogContentProblem(rawPath, "model \"%s\" is refused: %lld bytes is past the limit of %lld", rawPath.c_str(),
                      static_cast<long long>(size), static_cast<long long>(kMaxModelFileBytes));
    return nullptr;
  }
  {
    std::vector<std::uint8_t> bytes;
    if (!ReadContentFile(path, bytes)) {
      LogContentProblem(rawPath, "model \"%s\" could not be read", rawPath.c_str());
      return nullptr;
    }
    const std::string reason = PrescanModel(ext, bytes);
    if (!reason.empty()) {
      LogContentProblem(rawPath, "model \"%s\" is refused: %s", rawPath.c_str(), reason.c_str());
      return nullptr;
    }
  }
  Assimp::Importer importer;
  importer.SetIOHandler(new CContentIOSystem);  // the importer owns it
  // Together with aiProcess_SortByPType, this removes point and line primitives from the scene.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                         aiProcess_MakeLeftHanded | aiProcess_FlipUVs;
  // Import first, post-process only a scene that has a root node: the post-processing steps
  // assert on a scene without one, which ends the process.
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene && scene->mRootNode && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    scene = importer.ApplyPostProcessing(flags);
  }
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    LogContentProblem(rawPath, "model \"%s\" could not be read: %s", rawPath.c_str(), importer.GetErrorString());
    return nullptr;
  }
  const std::string reason = CheckImportedScene(scene);
  if (!reason.empty()) {
    LogContentProblem(rawPath, "model \"%s\" is refused: %s", rawPath.c_str(), reason.c_str());
    return nullptr;
  }
  auto data = std::make_shared<ModelData>();
  data->path = rawPath;
  const std::size_t slash = path.find_last_of('/');
  const std::string modelDir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  ReadMaterials(scene, modelDir, *data);
  ReadNode(scene, scene->mRootNode, -1, glm::mat4(1.0f), *data);
  // Assimp's glTF reader appends a default material of its own; unused, it is not one of the file's.
  const int last = static_cast<int>(scene->mNumMaterials) - 1;
  if (last > 0 && (ext == "gltf" || ext == "glb") &&
      std::none_of(data->meshes.begin(), data->meshes.end(), [&](const ModelMesh& m) { return m.material == last; })) {
    data->materials.pop_back();
  }
  // Animations are read last; they do not depend on the frames or meshes read above.
  ReadAnimations(scene, *data);
  return data;
}

}  // namespace vq::platform
