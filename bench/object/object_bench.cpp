// Object engine figures: UpdateObjects time per frame with 100, 1,000 and 5,000 live
// objects walking on a map model and testing hits, heap allocations per frame after
// warm-up, and the time to load 100 object definition files. Prints; asserts nothing.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/sintable.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "object/probes.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "support/null_world.h"

// Every heap allocation of the program is counted.
static std::atomic<long long> gAllocations{0};

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread: steadier than the wall clock on a busy machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string Bmp(int w, int h) {
  std::string b(54 + w * h * 4, '\xff');
  auto put32 = [&](int at, int v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  std::memset(&b[0], 0, 54);
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<int>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 32;
  return b;
}

// A map collision model: a floor at y = 0 and two walls at x = -700 and x = 700.
void WriteMapModel(const fs::path& dir) {
  const float v[] = {-2000, 0,    -300, 2000, 0,   -300, 2000, 0,   300, -2000, 0,    300,
                     -700,  -100, -300, -700, 600, -300, -700, 600, 300, -700,  -100, 300,
                     700,   -100, -300, 700,  600, -300, 700,  600, 300, 700,   -100, 300};
  const unsigned short idx[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
  std::string bin(reinterpret_cast<const char*>(v), sizeof v);
  bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
  Write(dir / "data/model/map.bin", bin);
  const std::string gltf = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"CA","mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
"buffers":[{"uri":"map.bin","byteLength":)" +
                           std::to_string(bin.size()) + R"(}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" +
                           std::to_string(sizeof v) + R"(},
{"buffer":0,"byteOffset":)" +
                           std::to_string(sizeof v) + R"(,"byteLength":)" + std::to_string(sizeof idx) + R"(}],
"accessors":[{"bufferView":0,"componentType":5126,"count":12,"type":"VEC3","min":[-2000,-100,-300],"max":[2000,600,300]},
{"bufferView":1,"componentType":5123,"count":18,"type":"SCALAR"}]})";
  Write(dir / "data/model/map.gltf", gltf);
}

// A player at the origin that stays there, swinging a 160 pixel wide attack box.
class BenchPlayer : public vq::test::nullPlayer {
 public:
  BenchPlayer() {
    attackBox = {-80, 50, 80, 0};
    attackType = 0;
    attackPower = -1;
  }
  int frame = 0;
  void SetPlayerPosition(float, float, float) override {}
  int AttackSerial() const override { return frame / 30; }  // a new swing every 30 frames
};

// The map's collision model; everything else does nothing.
class BenchWorld : public vq::test::nullWorld {
 public:
  int map = -1;
  vq::floorHit FloorProbe(float x, float y, float z, float dy) override { return vq::FloorProbe(map, x, y, z, dy); }
  bool CeilingProbe(float x, float y, float z, float l) override { return vq::CeilingProbe(map, x, y, z, l); }
  bool SideProbe(float x, float y1, float y2, float z, float r) override { return vq::SideProbe(map, x, y1, y2, z, r); }
};

const char* kWalker =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nfulcrum = 1\nHP = 1000000\nmotion_total = 2\n"
    "[motion_0]\nloopstate = 0\nmotionjump = 0\nturn = 1\nanime_interval = 4\nanime_total = 4\nanime = 0,1,2,3\n"
    "move_xyz = 50,0\ngravity_xyz = 0,-20\ncollision_bottom = 1\ncollision_side = 1\n"
    "hit_enable = 1\ndamage_enable = 1\nhit_rock_length = 2\ndetection_hit = 0,24,16,24\n"
    "detection_atk = 0,24,16,24,5,0,0,0\ndetection_atk_state = 0,0,0,0,0,0,0,0\n"
    "callobject_total = 1\ncallobject_0 = 3,spark,0,1,0,30,0,8,2,0,0\n"
    "[motion_1]\nloopstate = 0\nmotionjump = 0\nanime_interval = 2\nanime_total = 2\nanime = 4,5\n";
const char* kShot =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nmotion_total = 1\n"
    "[motion_0]\nloopstate = 0\nmotionjump = 0\nturn = 1\nanime_interval = 30\nanime_total = 2\nanime = 6,7\n"
    "move_xyz = 400,0\ndetection_atk = 0,0,8,8,1,0,0,0\ndetection_atk_state = 1,0,10,0,0,0,0,0\n";
const char* kSpark =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nmotion_total = 1\n"
    "[motion_0]\nloopstate = 9\nanime_interval = 2\nanime_total = 3\nanime = 5,6,7\n";

// Returns the CPU time of UpdateObjects per live object in microseconds. withShots:
// every 100th object is a friendly shot whose attack box is tested against the others.
double RunUpdates(int count, bool withShots, BenchPlayer& player, BenchWorld& world) {
  vq::CObjectManager manager(&player, &world);
  vq::SRand(1);
  const vq::objectPreset* walker = vq::LookupPreset("walker");
  const vq::objectPreset* shot = vq::LookupPreset("shot");
  for (int i = 0; i < count; ++i) {
    vq::spawnRecord r;
    r.x = static_cast<float>(vq::GetRand(1000) - 500);
    r.y = static_cast<float>(vq::GetRand(40));
    r.z = static_cast<float>(vq::GetRand(100) - 50);
    r.facing = vq::GetRand(1);
    r.keepAlive = true;
    const bool friendly = withShots && i % 100 == 99;
    r.friendly = friendly;
    manager.SpawnObject(r, friendly ? shot : walker);
  }
  auto frame = [&]() {
    ++player.frame;
    manager.SortObjectsByDepth();
    manager.UpdateObjects();
  };
  for (int i = 0; i < 300; ++i) frame();  // warm-up: pools and rings reach their size
  const int frames = count >= 5000 ? 200 : 600;
  double updateSeconds = 0.0, cpuSeconds = 0.0, sortSeconds = 0.0;
  long long allocations = 0, liveSum = 0, hits = 0;
  // Every hit costs a walker 1 HP (shots and the player's swing alike): the HP lost is
  // the number of hits. The shots' hit lists remember 5 objects, so a shot inside a
  // crowd strikes every walker it overlaps again each frame: hits per object grow with
  // the density of the crowd, whatever the walk costs.
  auto totalHP = [&]() {
    long long sum = 0;
    for (const vq::CObject& o : manager.Objects())
      if (o.preset == walker) sum += o.HP;
    return sum;
  };
  for (int i = 0; i < frames; ++i) {
    ++player.frame;
    const double s0 = ThreadSeconds();
    manager.SortObjectsByDepth();
    sortSeconds += ThreadSeconds() - s0;
    liveSum += manager.Count();
    const long long hp0 = totalHP();
    const long long a0 = gAllocations.load();
    const auto t0 = Clock::now();
    const double c0 = ThreadSeconds();
    manager.UpdateObjects();
    cpuSeconds += ThreadSeconds() - c0;
    updateSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    allocations += gAllocations.load() - a0;
    hits += hp0 - totalHP();
  }
  const double perObject = cpuSeconds * 1e6 / static_cast<double>(liveSum);
  std::printf(
      "UpdateObjects, %5d objects%s (%d live at the end): %7.3f ms per frame (%.3f ms CPU, %.3f us CPU per live "
      "object; sort %.3f ms), %.2f heap allocations per frame, %.2f hits per live object per frame\n",
      count, withShots ? ", 1% shots" : ", no shots", manager.Count(), updateSeconds * 1000.0 / frames,
      cpuSeconds * 1000.0 / frames, perObject, sortSeconds * 1000.0 / frames, static_cast<double>(allocations) / frames,
      static_cast<double>(hits) / static_cast<double>(liveSum));
  return perObject;
}

void LoadDefinitions(const fs::path& root) {
  std::string list;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "def" + std::to_string(i);
    list += name + "\r\n";
    Write(root / ("data/object/" + name + ".srb"), kWalker);
  }
  Write(root / "data/define/obj_1.txt", list);
  Write(root / "data/define/obj_2.txt", list);
  const int rounds = 10;
  const auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i) vq::LoadObjectDefinitions(1 + i % 2);
  const double ms = std::chrono::duration<double>(Clock::now() - t0).count() * 1000.0 / rounds;
  std::printf("LoadObjectDefinitions of 100 definition files: %.2f ms\n", ms);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("vq-object-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  vq::SetLogLevel(vq::LogLevel::Error);
  vq::SetBackendKind(vq::BackendKind::Headless);
  if (vq::PlatformInit() != 0) return 1;
  vq::BuildSinTable();
  vq::SetDataRoot(root.string());
  Write(root / "data/define/tex_common.txt", "sheet.bmp\r\n");
  Write(root / "data/tex/sheet.bmp", Bmp(256, 128));
  Write(root / "data/define/obj_common.txt", "walker\r\nshot\r\nspark\r\n");
  Write(root / "data/object/walker.srb", kWalker);
  Write(root / "data/object/shot.srb", kShot);
  Write(root / "data/object/spark.srb", kSpark);
  WriteMapModel(root);
  vq::LoadObjectDefinitions(-1);

  BenchPlayer player;
  player.effect = vq::LookupPreset("spark");
  BenchWorld world;
  world.map = vq::MV1LoadModel("data\\model\\map.gltf");
  vq::MV1SetupCollInfo(world.map, -1, 32, 8, 32);
  if (world.map == -1) std::printf("(map model failed to load: probes miss)\n");

  // The figure that matters is the cost per object as the list grows: the friendly shots'
  // hit tests walk every other object, so without care the cost grows with the count.
  for (bool withShots : {true, false}) {
    double at100 = 0.0;
    for (int count : {100, 1000, 5000}) {
      const double perObject = RunUpdates(count, withShots, player, world);
      if (count == 100) at100 = perObject;
      if (count == 5000) {
        std::printf("  cost per object at 5,000 / at 100 (%s): %.2f\n", withShots ? "with shots" : "no shots",
                    perObject / at100);
      }
    }
  }
  LoadDefinitions(root);

  vq::ClearObjectDefinitions();
  vq::PlatformEnd();
  fs::remove_all(root);
  return 0;
}
