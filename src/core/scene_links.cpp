/*
 * Keeps one maker per SceneId in a static array indexed by the enum value; registering again
 * replaces the maker, and MakeScene logs and returns nullptr for an empty slot.
 */
#include "core/scene_links.h"

#include <array>

#include "platform/log.h"

namespace vq {
namespace {

// Ending is the last enumerator, so this counts all eight ids.
constexpr int kSceneKinds = static_cast<int>(SceneId::Ending) + 1;

std::array<SceneMaker, kSceneKinds>& Makers() {
  static std::array<SceneMaker, kSceneKinds> makers;
  return makers;
}

}  // namespace

void RegisterScene(SceneId id, SceneMaker maker) { Makers()[static_cast<int>(id)] = std::move(maker); }

bool HasScene(SceneId id) { return static_cast<bool>(Makers()[static_cast<int>(id)]); }

std::unique_ptr<CScene> MakeScene(SceneId id, int argument) {
  const SceneMaker& maker = Makers()[static_cast<int>(id)];
  if (!maker) {
    LogWarning("scene %d is not part of this build", static_cast<int>(id));
    return nullptr;
  }
  return maker(argument);
}

}  // namespace vq
