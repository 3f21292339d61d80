/*
 * Gives the object tests their fixture: a headless platform and a fresh object manager per test,
 * object definitions written as data files into a temporary directory and loaded by name, spawn
 * helpers that fill a spawn record, and a frame step. Define must be called for every object
 * before LoadCommon, which loads them all at once. The file also builds test assets: an
 * uncompressed bitmap and a box mesh with its glTF description.
 */
#include "object_fixture.h"

#include <algorithm>

#include "core/sintable.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vq::test {

// The fixed seed makes random start angles the same on every run; the data root points at the
// temporary directory so the files Define writes are the ones loaded.
void ObjectTest::SetUp() {
  StartHeadlessPlatform();
  BuildSinTable();
  SRand(12345);
  SetDataRoot(dir_.path().string());
  SetLogSink([this](LogLevel, const std::string& line) { log_.push_back(line); });
  manager_ = std::make_unique<CObjectManager>(&player_, &world_);
}

// The manager is destroyed before the definitions are cleared, so no object outlives the preset
// its preset pointer refers to.
void ObjectTest::TearDown() {
  manager_.reset();
  ClearObjectDefinitions();
  SetLogSink(nullptr);
  PlatformEnd();
}

void ObjectTest::Define(const std::string& name, const std::string& srb) {
  WriteData("data/object/" + name + ".srb", srb);
  names_.push_back(name);
}

void ObjectTest::WriteData(const std::string& relative, const std::string& content) {
  WriteFile(dir_.path() / relative, content);
}

// Lists every name defined so far, one per line with CRLF endings in definition order, and loads
// them all; a Define after this call is not loaded.
void ObjectTest::LoadCommon() {
  std::string list;
  for (const std::string& n : names_) list += n + "\r\n";
  WriteData("data/define/obj_common.txt", list);
  LoadObjectDefinitions(-1);
}

// A missing name fails the test but still returns a reference, to a shared default preset, so the
// caller can go on.
const objectPreset& ObjectTest::Preset(const std::string& name) {
  const objectPreset* p = LookupPreset(name);
  EXPECT_NE(p, nullptr) << name;
  static const objectPreset none;
  return p != nullptr ? *p : none;
}

// The preset lookup is passed on as it is, so an undefined name reaches SpawnObject unchecked.
CObject* ObjectTest::Spawn(const std::string& name, float x, float y, int motion, int facing) {
  spawnRecord r;
  r.x = x;
  r.y = y;
  r.motion = motion;
  r.facing = facing;
  return manager_->SpawnObject(r, LookupPreset(name));
}

CObject* ObjectTest::SpawnForHits(const std::string& name, float x, float z, bool friendly, int lifetime,
                                  bool keepAlive) {
  spawnRecord r;
  r.x = x;
  r.z = z;
  r.friendly = friendly;
  r.lifetime = lifetime;
  r.keepAlive = keepAlive;
  return manager_->SpawnObject(r, LookupPreset(name));
}

// The sort comes first because the update starts where the last sort left the list; objects
// spawned during the update are only reached in the next frame.
void ObjectTest::Frame() {
  manager_->SortObjectsByDepth();
  manager_->UpdateObjects();
}

int ObjectTest::CountOf(const std::string& name) const {
  return static_cast<int>(std::count_if(manager_->Objects().begin(), manager_->Objects().end(),
                                        [&](const CObject& o) { return o.preset->name == name; }));
}

// Builds a 54-byte header followed by 4 bytes per pixel; put32 writes little-endian, e.g. v =
// 0x0102 at offset 2 gives bytes 02 01 00 00.
std::string MakeBmp(int width, int height) {
  const int imageSize = width * height * 4;
  std::string b(54 + imageSize, '\0');
  auto put32 = [&](int at, int v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1;
  b[28] = 32;
  put32(34, imageSize);
  for (int i = 0; i < width * height; ++i) {
    b[54 + i * 4 + 0] = static_cast<char>(0x40);
    b[54 + i * 4 + 1] = static_cast<char>(0x80);
    b[54 + i * 4 + 2] = static_cast<char>(0xc0);
    b[54 + i * 4 + 3] = static_cast<char>(0xff);
  }
  return b;
}

}  // namespace vq::test

namespace vq::test {

// Bits 0, 1 and 2 of the corner number pick the signs of x, y and z: corner 5 is (hx, -hy, hz).
void WriteBoxModel(const std::filesystem::path& root, const std::string& relative, const std::vector<gltfNode>& nodes,
                   float hx, float hy, float hz) {
  std::vector<float> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back((i & 1) ? hx : -hx);
    v.push_back((i & 2) ? hy : -hy);
    v.push_back((i & 4) ? hz : -hz);
  }
  const unsigned short idx[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  // The binary holds the 24 floats and then the indices, so the index view starts at 96 bytes, the
  // byte length of the positions.
  std::string bin(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
  bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
  // The glTF refers to the binary by file name only, so both files must stay in the same
  // directory.
  const std::string stem = std::filesystem::path(relative).filename().string();
  WriteFile(root / (relative + ".bin"), bin);
  std::string nodeList, nodeIds;
  // Every node shares mesh 0 and differs only in its name and translation.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const gltfNode& n = nodes[i];
    nodeList += (i ? "," : "") + std::string("{\"name\":\"") + n.name + "\",\"mesh\":0,\"translation\":[" +
                std::to_string(n.tx) + "," + std::to_string(n.ty) + "," + std::to_string(n.tz) + "]}";
    nodeIds += (i ? "," : "") + std::to_string(i);
  }
  const size_t vb = v.size() * sizeof(float);
  const std::string gltf =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + nodeIds + "]}],\"nodes\":[" + nodeList +
      "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}]," +
      "\"buffers\":[{\"uri\":\"" + stem + ".bin\",\"byteLength\":" + std::to_string(bin.size()) + "}]," +
      "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(vb) +
      "},{\"buffer\":0,\"byteOffset\":" + std::to_string(vb) + ",\"byteLength\":" + std::to_string(sizeof idx) +
      "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":8,\"type\":\"VEC3\",\"min\":[" +
      std::to_string(-hx) + "," + std::to_string(-hy) + "," + std::to_string(-hz) + "],\"max\":[" + std::to_string(hx) +
      "," + std::to_string(hy) + "," + std::to_string(hz) +
      "]},{\"bufferView\":1,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}]}";
  WriteFile(root / (relative + ".gltf"), gltf);
}

}  // namespace vq::test
