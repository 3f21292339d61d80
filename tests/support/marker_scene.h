#pragma once
// Stand-ins for the scenes a scene under test leads to: registered in place of the real
// ones, they remember which scene was asked for and with what argument, and do nothing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "core/scene.h"
#include "core/scene_links.h"

namespace vq::test {

class CMarkerScene final : public CScene {
 public:
  CMarkerScene(SceneId id, int argument) : id(id), argument(argument) {}
  std::unique_ptr<CScene> Run() override { return nullptr; }
  SceneId id;
  int argument;
};

// Registers a marker for each of these scenes.
inline void RegisterMarkers(std::initializer_list<SceneId> ids) {
  for (SceneId id : ids) {
    RegisterScene(
        id, [id](int argument) -> std::unique_ptr<CScene> { return std::make_unique<CMarkerScene>(id, argument); });
  }
}

// The marker a scene returned (fails the test when it is something else).
inline const CMarkerScene* Marker(const std::unique_ptr<CScene>& scene) {
  auto* marker = dynamic_cast<const CMarkerScene*>(scene.get());
  EXPECT_NE(marker, nullptr) << "the scene must lead to a registered scene";
  return marker;
}

}  // namespace vq::test
