#pragma once
// Limits of a model file, checked on the file's bytes before the importer sees them (the
// importer builds node trees recursively and reserves what a header claims) and on the
// imported scene after. A model past a limit is refused whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vq::platform {

inline constexpr std::int64_t kMaxModelFileBytes = std::int64_t{64} << 20;  // one file (also each .bin buffer)
inline constexpr int kMaxModelNodes = 4096;                                 // frames of a model
inline constexpr int kMaxModelNodeDepth = 64;                               // frames from the root to the deepest leaf
inline constexpr int kMaxModelJsonDepth = 64;                               // nesting of a glTF's JSON text
inline constexpr std::int64_t kMaxModelVertices = 2'000'000;                // over all meshes
inline constexpr std::int64_t kMaxModelFaces = 2'000'000;                   // triangles over all meshes

// Checks a model file's bytes (ext: "gltf", "glb" or "x", lower case) before import: the
// JSON nesting, node count, node hierarchy depth and child references of a glTF, and the
// brace nesting and mesh counts of a text .x. Empty when the file may be imported,
// otherwise the reason it is refused.
std::string PrescanModel(const std::string& ext, const std::vector<std::uint8_t>& bytes);

}  // namespace vq::platform
