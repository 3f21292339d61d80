#pragma once
// How scenes name the scene that follows them without depending on its code: start-up
// registers a maker for every scene of the chain, and a scene asks for the next by id.
#include <functional>
#include <memory>

#include "core/scene.h"

namespace vq {

enum class SceneId { Opening, Title, Game, StageSelect, Option, Omake, GameOver, Ending };

// argument: the stage number for SceneId::Game; unused by the others.
using SceneMaker = std::function<std::unique_ptr<CScene>(int argument)>;

void RegisterScene(SceneId id, SceneMaker maker);
bool HasScene(SceneId id);
// A new scene of that kind, or nullptr (with a log line) when none is registered.
std::unique_ptr<CScene> MakeScene(SceneId id, int argument = 0);

}  // namespace vq
