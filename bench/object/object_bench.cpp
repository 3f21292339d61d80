// Object engine figures: the CPU time per object of a frame's object work (SortObjectsByDepth
// and UpdateObjects, as the game runs them) with 100, 1,000 and 5,000 live objects walking
// on a map model and testing hits, at equal density (the crowd's width grows with the
// count) and in one dense crowd, each with its hits per object; the sort and the update
// apart; heap allocations per frame after warm-up, and the time to load 100 object
// definition files. CPU time of all threads. VQ_BENCH_ROUNDS sets the rounds (5).
// Prints; asserts nothing.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

// CPU time of all threads: steadier than the wall clock on a busy machine.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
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

// A map collision model: a floor at y = 0 and two walls at x = -25600 and x = 25600, past
// the widest crowd (5,000 objects at equal density).
void WriteMapModel(const fs::path& dir) {
  const float v[] = {-26000, 0,    -300, 26000,  0,   -300, 26000,  0,   300, -26000, 0,    300,
                     -25600, -100, -300, -25600, 600, -300, -25600, 600, 300, -25600, -100, 300,
                     25600,  -100, -300, 25600,  600, -300, 25600,  600, 300, 25600,  -100, 300};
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
"accessors":[{"bufferView":0,"componentType":5126,"count":12,"type":"VEC3","min":[-26000,-100,-300],"max":[26000,600,300]},
{"bufferView":1,"componentType":5123,"count":18,"type":"SCALAR"}]})";
  Write(dir / "data/model/map.gltf", gltf);
}

// A player at the origin that stays there, swinging an attack box as wide as 16% of the
// crowd (160 units for a crowd 1,000 units wide), so that at equal density its swings
// strike the same share of the objects whatever their number.
class BenchPlayer : public vq::test::nullPlayer {
 public:
  explicit BenchPlayer(int crowdWidth) {
    const int half = crowdWidth * 8 / 100;
    attackBox = {-half, 50, half, 0};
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

// A walker spawns a spark (lifetime 8 frames) in every walk cycle; the sparks are kept
// alive however far from the player, so that a wide crowd keeps as many as a narrow one.
const char* kWalker =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nfulcrum = 1\nHP = 1000000\nmotion_total = 2\n"
    "[motion_0]\nloopstate = 0\nmotionjump = 0\nturn = 1\nanime_interval = 4\nanime_total = 4\nanime = 0,1,2,3\n"
    "move_xyz = 50,0\ngravity_xyz = 0,-20\ncollision_bottom = 1\ncollision_side = 1\n"
    "hit_enable = 1\ndamage_enable = 1\nhit_rock_length = 2\ndetection_hit = 0,24,16,24\n"
    "detection_atk = 0,24,16,24,5,0,0,0\ndetection_atk_state = 0,0,0,0,0,0,0,0\n"
    "callobject_total = 1\ncallobject_0 = 3,spark,0,1,0,30,0,8,2,1,0\n"
    "[motion_1]\nloopstate = 0\nmotionjump = 0\nanime_interval = 2\nanime_total = 2\nanime = 4,5\n";
const char* kShot =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nmotion_total = 1\n"
    "[motion_0]\nloopstate = 0\nmotionjump = 0\nturn = 1\nanime_interval = 30\nanime_total = 2\nanime = 6,7\n"
    "move_xyz = 400,0\ndetection_atk = 0,0,8,8,1,0,0,0\ndetection_atk_state = 1,0,10,0,0,0,0,0\n";
const char* kSpark =
    "[setting]\n3D_model = 0\ntex = sheet.bmp,4,2,64,64\nmotion_total = 1\n"
    "[motion_0]\nloopstate = 9\nanime_interval = 2\nanime_total = 3\nanime = 5,6,7\n";

// One crowd of walkers on the map, with its own player and manager, updated in rounds.
// The walkers spread over `width` units around the player (x from -width / 2 to
// width / 2); they walk back and forth about 4 units, the shots about 120, so the crowd
// keeps its density. withShots: every 100th object is a friendly shot whose attack box
// is tested against the others.
class CCrowd {
 public:
  CCrowd(int count, bool withShots, int width, BenchWorld& world)
      : count_(count), player_(width), manager_(&player_, &world), walker_(vq::LookupPreset("walker")) {
    player_.effect = vq::LookupPreset("spark");
    vq::SRand(1);
    const vq::objectPreset* shot = vq::LookupPreset("shot");
    for (int i = 0; i < count; ++i) {
      vq::spawnRecord r;
      r.x = static_cast<float>(vq::GetRand(width) - width / 2);
      r.y = static_cast<float>(vq::GetRand(40));
      r.z = static_cast<float>(vq::GetRand(100) - 50);
      r.facing = vq::GetRand(1);
      r.keepAlive = true;
      const bool friendly = withShots && i % 100 == 99;
      r.friendly = friendly;
      manager_.SpawnObject(r, friendly ? shot : walker_);
    }
  }

  int Count() const { return count_; }
  int Live() const { return manager_.Count(); }

  // Frames as the game runs them: the depth sort, then the update.
  void Warm(int frames) {
    for (int i = 0; i < frames; ++i) {
      ++player_.frame;
      manager_.SortObjectsByDepth();
      manager_.UpdateObjects();
    }
  }

  // One round of frames; returns the CPU time of SortObjectsByDepth and UpdateObjects per
  // live object in microseconds and adds to the totals.
  double Round(int frames) {
    // Every hit costs a walker 1 HP (shots and the player's swing alike): the HP lost is
    // the number of hits. The sum is read around the round, not around each frame, so
    // that reading it does not bring the objects into the cache before the update.
    const long long hp0 = WalkerHP();
    double sort = 0.0, update = 0.0;
    long long live = 0;
    for (int i = 0; i < frames; ++i) {
      ++player_.frame;
      live += manager_.Count();
      const long long a0 = gAllocations.load();
      const double s0 = CpuSeconds();
      manager_.SortObjectsByDepth();
      const double c0 = CpuSeconds();
      manager_.UpdateObjects();
      const double c1 = CpuSeconds();
      allocations_ += gAllocations.load() - a0;
      sort += c0 - s0;
      update += c1 - c0;
    }
    hits_ += hp0 - WalkerHP();
    sortSeconds_ += sort;
    cpuSeconds_ += update;
    liveSum_ += live;
    frames_ += frames;
    const double perObject = (sort + update) * 1e6 / static_cast<double>(live);
    rounds_.push_back(perObject);
    sortRounds_.push_back(sort * 1e6 / static_cast<double>(live));
    updateRounds_.push_back(update * 1e6 / static_cast<double>(live));
    return perObject;
  }

  // Medians over the rounds of the CPU time per live object, in microseconds: sort and
  // update together, and each alone.
  double MedianPerObject() const { return Median(rounds_); }
  double MedianSortPerObject() const { return Median(sortRounds_); }
  double MedianUpdatePerObject() const { return Median(updateRounds_); }
  double HitsPerObject() const { return static_cast<double>(hits_) / static_cast<double>(liveSum_); }

  void Print() const {
    int sparks = 0;
    for (const vq::CObject& o : manager_.Objects())
      if (o.preset->name == "spark") ++sparks;
    std::printf(
        "  %5d objects (%5d live at the end, %d of them sparks): %7.3f ms CPU per frame (sort %.3f, update %.3f); "
        "per live object %.3f us (sort %.3f, update %.3f; medians of %zu rounds); %.3f hits per live object per "
        "frame; %.2f heap allocations per frame\n",
        count_, manager_.Count(), sparks, (sortSeconds_ + cpuSeconds_) * 1000.0 / frames_,
        sortSeconds_ * 1000.0 / frames_, cpuSeconds_ * 1000.0 / frames_, MedianPerObject(), MedianSortPerObject(),
        MedianUpdatePerObject(), rounds_.size(), HitsPerObject(), static_cast<double>(allocations_) / frames_);
  }

 private:
  long long WalkerHP() const {
    long long sum = 0;
    for (const vq::CObject& o : manager_.Objects())
      if (o.preset == walker_) sum += o.HP;
    return sum;
  }

  int count_;
  BenchPlayer player_;  // before the manager, which refers to it
  vq::CObjectManager manager_;
  const vq::objectPreset* walker_;
  static double Median(std::vector<double> r) {
    std::sort(r.begin(), r.end());
    return r.empty() ? 0.0 : r[r.size() / 2];
  }

  std::vector<double> rounds_, sortRounds_, updateRounds_;
  double cpuSeconds_ = 0.0, sortSeconds_ = 0.0;
  long long hits_ = 0, liveSum_ = 0, allocations_ = 0;
  int frames_ = 0;
};

// The per-object cost at 100, 1,000 and 5,000 objects, spread over widthPer100 units of
// width per 100 objects (equal density) or all over the same 1,000 units (widthPer100 0:
// the dense crowd). The crowds take their rounds in turn, so that a busy neighbour on
// the machine slows all of them alike. Returns the ratio of 5,000 to 100.
double CompareCounts(bool withShots, int widthPer100, BenchWorld& world) {
  const char* roundsKnob = std::getenv("VQ_BENCH_ROUNDS");
  const int kRounds = roundsKnob != nullptr && std::atoi(roundsKnob) > 0 ? std::atoi(roundsKnob) : 5;
  std::vector<std::unique_ptr<CCrowd>> crowds;
  for (int count : {100, 1000, 5000}) {
    const int width = widthPer100 > 0 ? widthPer100 * count / 100 : 1000;
    crowds.push_back(std::make_unique<CCrowd>(count, withShots, width, world));
    crowds.back()->Warm(300);  // pools and rings reach their size
  }
  // About the same number of object updates per round for each count; whole back-and-
  // forth cycles of the shots (120 frames).
  auto framesOf = [](int count) { return count >= 5000 ? 120 : count >= 1000 ? 240 : 1200; };
  for (int r = 0; r < kRounds; ++r)
    for (auto& c : crowds) c->Round(framesOf(c->Count()));
  if (widthPer100 > 0) {
    std::printf("SortObjectsByDepth and UpdateObjects, %s, equal density (%d units of width per 100 objects):\n",
                withShots ? "1% shots" : "no shots", widthPer100);
  } else {
    std::printf(
        "SortObjectsByDepth and UpdateObjects, %s, dense crowd (every count in the same 1,000 units, so hits per "
        "object grow with the "
        "count):\n",
        withShots ? "1% shots" : "no shots");
  }
  for (const auto& c : crowds) c->Print();
  const CCrowd& few = *crowds.front();
  const CCrowd& many = *crowds.back();
  std::printf(
      "  per object at 5,000 / at 100 (same run, interleaved rounds): sort and update %.2f; sort alone %.2f (%.3f / "
      "%.3f us); update alone %.2f\n",
      many.MedianPerObject() / few.MedianPerObject(), many.MedianSortPerObject() / few.MedianSortPerObject(),
      many.MedianSortPerObject(), few.MedianSortPerObject(),
      many.MedianUpdatePerObject() / few.MedianUpdatePerObject());
  return many.MedianPerObject() / few.MedianPerObject();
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

int main(int argc, char** argv) {
  // "--profile [count] [noshots] [dense]", in any order: only that many objects (5,000
  // unless given), with shots and at equal density unless told otherwise, for a profiler.
  const bool profile = argc > 1 && std::strcmp(argv[1], "--profile") == 0;
  int profileCount = 5000;
  bool profileShots = true, profileDense = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "noshots") == 0) {
      profileShots = false;
    } else if (std::strcmp(argv[i], "dense") == 0) {
      profileDense = true;
    } else {
      profileCount = std::clamp(std::atoi(argv[i]), 1, 100000);
    }
  }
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

  BenchWorld world;
  world.map = vq::MV1LoadModel("data\\model\\map.gltf");
  vq::MV1SetupCollInfo(world.map, -1, 32, 8, 32);
  if (world.map == -1) std::printf("(map model failed to load: probes miss)\n");

  // The figure that matters is the cost per object as the list grows, for the same work
  // per object: at equal density each object meets as many others at 5,000 as at 100.
  // The dense crowd is printed too; there the work per object itself grows with the
  // count (more hits), so its ratio is not a like-for-like comparison.
  constexpr double kGoal = 1.5;
  if (profile) {
    CCrowd crowd(profileCount, profileShots, profileDense ? 1000 : 10 * profileCount, world);
    crowd.Warm(300);
    const int frames = std::max(120, 600000 / profileCount / 120 * 120);
    for (int r = 0; r < 10; ++r) crowd.Round(frames);
    crowd.Print();
    vq::ClearObjectDefinitions();
    vq::PlatformEnd();
    fs::remove_all(root);
    return 0;
  }
  for (bool withShots : {true, false}) {
    const double equal = CompareCounts(withShots, 1000, world);
    std::printf(
        "  cost per object (sort and update) at 5,000 / at 100, equal density (%s): %.2f (goal at most %.1f: %s)\n",
        withShots ? "with shots" : "no shots", equal, kGoal, equal <= kGoal ? "met" : "NOT met");
    const double dense = CompareCounts(withShots, 0, world);
    std::printf("  cost per object at 5,000 / at 100, dense crowd (%s): %.2f\n", withShots ? "with shots" : "no shots",
                dense);
  }
  LoadDefinitions(root);

  vq::ClearObjectDefinitions();
  vq::PlatformEnd();
  fs::remove_all(root);
  return 0;
}
