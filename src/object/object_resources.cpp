/*
 * Thin wrappers that forward set loading and texture, sound-effect and voice lookups to the define
 * registries, turning a missing entry into handle -1 with found cleared.
 */
#include "object/object_resources.h"

#include "define/sound_lists.h"
#include "define/texture_registry.h"

namespace vq {

void LoadObjectSetResources(int set) {
  LoadTextures(set);
  if (set == -1) {
    LoadSEList();
  } else {
    LoadTextureAnimations(set);
  }
  LoadVoices(set);
}

int FindTextureHandle(const std::string& name, bool* found) {
  const definedTexture* t = FindTexture(name);
  *found = t != nullptr;
  // The handle is read only when the lookup returned an entry.
  return t != nullptr ? t->handle : -1;
}

int SoundEffectHandle(int number) { return GetSEHandle(number); }

int FindVoiceHandle(int number, bool* found) {
  const definedVoice* v = FindVoice(number);
  *found = v != nullptr;
  return v != nullptr ? v->handle : -1;
}

}  // namespace vq
