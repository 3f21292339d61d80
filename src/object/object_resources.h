#pragma once
// The registries the object definitions refer to (textures, sound effects, voices),
// reached through one narrow door so that the loader reads like the file format.
#include <string>

namespace vq {

// Loads the textures of a set, then the sound-effect list (common set, -1) or the
// texture animations (stage set), then the voices of the set.
void LoadObjectSetResources(int set);

// Image handle registered under name; found is false when the name is not registered.
int FindTextureHandle(const std::string& name, bool* found);
// Handle of entry `number` of the sound-effect list; -1 when there is none.
int SoundEffectHandle(int number);
// Handle of voice `number`; found is false when the voice list has no such voice.
int FindVoiceHandle(int number, bool* found);

}  // namespace vq
