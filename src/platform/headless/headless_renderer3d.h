#pragma once
// The headless 3D renderer: draws nothing, records every mesh and billboard draw with
// the state it was made in, so tests can check what a frame drew in 3D.
#include <memory>
#include <vector>

#include "platform/renderer3d.h"

namespace vq::platform {

struct RecordedMeshDraw {
  MeshDraw draw;
  bool lighting = true;
  bool zWrite = true;
  bool fog = false;
};

struct RecordedBillboard {
  BillboardDraw draw;
  bool zWrite = true;
  bool fog = false;
};

// Draws since the last ClearDrawScreen, in submission order.
const std::vector<RecordedMeshDraw>& HeadlessMeshDraws();
const std::vector<RecordedBillboard>& HeadlessBillboards();
// Meshes currently uploaded to the headless renderer.
int HeadlessMeshCount();

std::unique_ptr<CRenderer3D> CreateHeadlessRenderer3D();

}  // namespace vq::platform
