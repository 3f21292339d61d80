/*
 * Records 3D draws instead of drawing them. Each mesh or billboard draw is appended together with
 * the scene state's lighting, depth-write and fog flags at that moment. BeginFrame, called from
 * the headless backend's Clear, empties both lists. Mesh ids count up from 1, and the live set
 * tracks which meshes exist, so HeadlessMeshCount is creations minus deletions.
 */
#include "platform/headless/headless_renderer3d.h"

#include <set>

namespace vq::platform {
namespace {

struct Recording3D {
  std::vector<RecordedMeshDraw> meshes;
  std::vector<RecordedBillboard> billboards;
  std::set<std::uint32_t> live;
};

Recording3D& Record() {
  static Recording3D recording;
  return recording;
}

class CHeadlessRenderer3D final : public CRenderer3D {
 public:
  // Constructing a renderer resets the shared recording, including the live meshes.
  CHeadlessRenderer3D() { Record() = Recording3D{}; }
  std::uint32_t CreateMesh(const MeshUpload& mesh) override {
    // A mesh with no vertices or no indices gets id 0 and is not counted as live.
    if (mesh.vertices.empty() || mesh.indices.empty()) return 0;
    const std::uint32_t id = next_++;
    Record().live.insert(id);
    return id;
  }
  // Erasing an unknown id, or the same id twice, leaves the set unchanged, so the count never goes
  // wrong.
  void DeleteMesh(std::uint32_t mesh) override { Record().live.erase(mesh); }
  void DrawMesh(const Scene3DState& state, const MeshDraw& draw) override {
    Record().meshes.push_back(RecordedMeshDraw{draw, state.lighting, state.zWrite, state.fog});
  }
  void DrawBillboard(const Scene3DState& state, const BillboardDraw& draw) override {
    Record().billboards.push_back(RecordedBillboard{draw, state.zWrite, state.fog});
  }
  void Flush() override {}
  void BeginFrame() override {
    Record().meshes.clear();
    Record().billboards.clear();
  }

 private:
  std::uint32_t next_ = 1;
};

}  // namespace

const std::vector<RecordedMeshDraw>& HeadlessMeshDraws() { return Record().meshes; }
const std::vector<RecordedBillboard>& HeadlessBillboards() { return Record().billboards; }
int HeadlessMeshCount() { return static_cast<int>(Record().live.size()); }

std::unique_ptr<CRenderer3D> CreateHeadlessRenderer3D() { return std::make_unique<CHeadlessRenderer3D>(); }

}  // namespace vq::platform
