/*
 * CurrentScreen reports the screen of the innermost live screenScope; each scope restores its
 * predecessor, so scopes must nest.
 */
#include "core/scene.h"

namespace vq {

namespace {
CScene* currentScreen = nullptr;
}  // namespace

CScene* CurrentScreen() { return currentScreen; }

screenScope::screenScope(CScene* screen) : previous_(currentScreen) { currentScreen = screen; }

screenScope::~screenScope() { currentScreen = previous_; }

}  // namespace vq
