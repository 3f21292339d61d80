/*
 * Builds a glTF document as JSON text plus one binary buffer from a flat list of nodes and
 * materials. GltfNode and GltfMaterial hold the input, and the Add*Quad helpers append four
 * vertices and six indices to a node. WriteGltf serialises everything in one pass over the nodes,
 * appending each node's positions, optional UVs, indices and animation keys to a single byte
 * vector and recording a buffer view and an accessor for each. Accessor and view numbers therefore
 * follow the order the nodes are visited. Meshes are numbered only for nodes that have indices,
 * each parent link becomes an entry in its parent's children list, and parentless nodes form the
 * scene's roots.
 */
#pragma once
// Writes small glTF 2.0 models (a .gltf file with a .bin buffer beside it) for tests
// and benchmarks. Coordinates are given in the engine's world (z into the screen);
// the writer stores them right-handed as glTF requires, by negating z.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace vq::test {

struct GltfNode {
  std::string name;
  // Relative to the parent node; its z is negated on writing, like the positions.
  glm::vec3 translation{0.0f};
  std::vector<glm::vec3> positions;    // world coordinates relative to the node
  // Written only when there are exactly as many as positions; any other count leaves the mesh
  // without TEXCOORD_0.
  std::vector<glm::vec2> uvs;          // optional, one per position
  // A node with no indices gets no mesh at all, and its positions and uvs are not written.
  std::vector<std::uint32_t> indices;  // triangles
  // Index into the materials passed to WriteGltf; -1 writes no material reference.
  int material = -1;
  // Must be below the number of nodes, because WriteGltf uses it directly as an index into its
  // children table.
  int parent = -1;  // index of the parent node, -1 for a root
  // Optional translation animation (seconds, world coordinates).
  std::vector<float> keyTimes;
  // One per key time, z negated on writing; the times must rise, since their first and last are
  // written as the accessor's min and max.
  std::vector<glm::vec3> keyTranslations;
};

struct GltfMaterial {
  // Written as baseColorFactor in r, g, b, a order.
  glm::vec4 colour{1.0f};
  std::string texture;  // image file name beside the model; empty for none
  bool doubleSided = false;
};

inline GltfNode MakeNode(const std::string& name, glm::vec3 translation = glm::vec3(0.0f)) {
  GltfNode node;
  node.name = name;
  node.translation = translation;
  return node;
}

inline GltfMaterial MakeMaterial(glm::vec4 colour, const std::string& texture = {}, bool doubleSided = false) {
  GltfMaterial material;
  material.colour = colour;
  material.texture = texture;
  material.doubleSided = doubleSided;
  return material;
}

// Two triangles covering the rectangle x0..x1, z0..z1 at height y, facing up (a floor).
inline void AddHorizontalQuad(GltfNode& node, float x0, float x1, float z0, float z1, float y) {
  // Index of the first vertex this quad adds, so its indices point at the new corners: on a node
  // that already has one quad, base is 4 and the triangles are 4,5,6 and 4,6,7.
  const auto base = static_cast<std::uint32_t>(node.positions.size());
  node.positions.insert(node.positions.end(), {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
  node.uvs.insert(node.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  node.indices.insert(node.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Two triangles covering x0..x1, y0..y1 at depth z, facing the camera (-z).
inline void AddFacingQuad(GltfNode& node, float x0, float x1, float y0, float y1, float z) {
  const auto base = static_cast<std::uint32_t>(node.positions.size());
  // Starts at the top-left corner (x0, y1), so uv (0, 0) lands on the top of the quad.
  node.positions.insert(node.positions.end(), {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}});
  node.uvs.insert(node.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // Counter-clockwise on the screen: bottom left, bottom right, top right, ...
  node.indices.insert(node.indices.end(), {base + 3, base + 2, base + 1, base + 3, base + 1, base});
}

// Two triangles covering y0..y1, z0..z1 at x (a wall across the x axis).
inline void AddWallQuad(GltfNode& node, float x, float y0, float y1, float z0, float z1) {
  const auto base = static_cast<std::uint32_t>(node.positions.size());
  node.positions.insert(node.positions.end(), {{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}});
  // UVs follow the corner order: (0, 0) at (y0, z0) and (1, 1) at (y1, z1).
  node.uvs.insert(node.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  node.indices.insert(node.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Writes dir/name.gltf and dir/name.bin.
inline void WriteGltf(const std::filesystem::path& dir, const std::string& name, const std::vector<GltfNode>& nodes,
                      const std::vector<GltfMaterial>& materials = {}) {
  // Also creates any missing parent directories.
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> bin;
  // Pads the buffer to a multiple of 4 before each block so float and uint32 data start aligned; a
  // 6-byte buffer is padded to 8 and the block is placed at offset 8, which is what the lambda
  // returns.
  auto append = [&bin](const void* data, std::size_t size) {
    while (bin.size() % 4) bin.push_back(0);
    const std::size_t offset = bin.size();
    bin.resize(offset + size);
    std::memcpy(bin.data() + offset, data, size);
    return offset;
  };
  // Each JSON array is gathered on its own and joined in the right place only at the end.
  std::ostringstream views, accessors, meshes, nodeJson, animations;
  int viewCount = 0, accessorCount = 0, meshCount = 0;
  auto addView = [&](std::size_t offset, std::size_t length) {
    views << (viewCount ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset << ",\"byteLength\":" << length << "}";
    return viewCount++;
  };
  // extra is pasted in raw, so it must be empty or begin with a comma.
  auto addAccessor = [&](int view, int componentType, std::size_t count, const char* type, const std::string& extra) {
    accessors << (accessorCount ? "," : "") << "{\"bufferView\":" << view << ",\"componentType\":" << componentType
              << ",\"count\":" << count << ",\"type\":\"" << type << "\"" << extra << "}";
    return accessorCount++;
  };
  // Writes the vectors with z negated and records their bounds, which glTF requires for POSITION
  // accessors; an empty list leaves the bounds at their ±1e30 starting values.
  auto vec3Accessor = [&](const std::vector<glm::vec3>& values) {
    std::vector<float> data;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& v : values) {
      const glm::vec3 g(v.x, v.y, -v.z);
      data.insert(data.end(), {g.x, g.y, g.z});
      lo = glm::min(lo, g);
      hi = glm::max(hi, g);
    }
    const std::size_t offset = append(data.data(), data.size() * sizeof(float));
    std::ostringstream extra;
    extra << ",\"min\":[" << lo.x << "," << lo.y << "," << lo.z << "],\"max\":[" << hi.x << "," << hi.y << "," << hi.z
          << "]";
    // 5126 is the glTF code for 32-bit floats; the count is the number of vectors, not of floats.
    return addAccessor(addView(offset, data.size() * sizeof(float)), 5126, values.size(), "VEC3", extra.str());
  };
  // Counts samplers and channels together, so channel n always uses sampler n.
  int animationChannels = 0;
  std::ostringstream samplers, channels;
  // Built before any node is written so that each node can list its children.
  std::vector<std::vector<int>> children(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent >= 0) children[nodes[i].parent].push_back(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const GltfNode& node = nodes[i];
    int mesh = -1;
    if (!node.indices.empty()) {
      const int position = vec3Accessor(node.positions);
      int uv = -1;
      // UVs are added only when there is one per position.
      if (node.uvs.size() == node.positions.size()) {
        const std::size_t offset = append(node.uvs.data(), node.uvs.size() * sizeof(glm::vec2));
        uv = addAccessor(addView(offset, node.uvs.size() * sizeof(glm::vec2)), 5126, node.uvs.size(), "VEC2", "");
      }
      // Four bytes per index, matching the uint32 indices; 5125 is the glTF code for unsigned
      // 32-bit integers.
      const std::size_t offset = append(node.indices.data(), node.indices.size() * 4);
      const int index = addAccessor(addView(offset, node.indices.size() * 4), 5125, node.indices.size(), "SCALAR", "");
      meshes << (meshCount ? "," : "") << "{\"primitives\":[{\"attributes\":{\"POSITION\":" << position;
      if (uv >= 0) meshes << ",\"TEXCOORD_0\":" << uv;
      meshes << "},\"indices\":" << index;
      if (node.material >= 0) meshes << ",\"material\":" << node.material;
      meshes << "}]}";
      mesh = meshCount++;
    }
    // The translation's z is negated so that it matches the negated positions.
    nodeJson << (i ? "," : "") << "{\"name\":\"" << node.name << "\",\"translation\":[" << node.translation.x << ","
             << node.translation.y << "," << -node.translation.z << "]";
    if (mesh >= 0) nodeJson << ",\"mesh\":" << mesh;
    if (!children[i].empty()) {
      nodeJson << ",\"children\":[";
      for (std::size_t c = 0; c < children[i].size(); ++c) nodeJson << (c ? "," : "") << children[i][c];
      nodeJson << "]";
    }
    nodeJson << "}";
    // Key times become the sampler input and key translations its output, both with their own
    // accessors in the shared buffer.
    if (!node.keyTimes.empty()) {
      const std::size_t offset = append(node.keyTimes.data(), node.keyTimes.size() * sizeof(float));
      std::ostringstream extra;
      extra << ",\"min\":[" << node.keyTimes.front() << "],\"max\":[" << node.keyTimes.back() << "]";
      const int input = addAccessor(addView(offset, node.keyTimes.size() * sizeof(float)), 5126, node.keyTimes.size(),
                                    "SCALAR", extra.str());
      const int output = vec3Accessor(node.keyTranslations);
      samplers << (animationChannels ? "," : "") << "{\"input\":" << input << ",\"output\":" << output
               << ",\"interpolation\":\"LINEAR\"}";
      // Each channel drives the translation of the node it was read from.
      channels << (animationChannels ? "," : "") << "{\"sampler\":" << animationChannels
               << ",\"target\":{\"node\":" << i << ",\"path\":\"translation\"}}";
      ++animationChannels;
    }
  }
  std::ostringstream json;
  // The single scene lists only the roots; child nodes are reached through their parents' children
  // lists.
  json << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[";
  bool first = true;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent >= 0) continue;
    json << (first ? "" : ",") << i;
    first = false;
  }
  json << "]}],\"nodes\":[" << nodeJson.str() << "]";
  if (meshCount) json << ",\"meshes\":[" << meshes.str() << "]";
  // metallicFactor 0 overrides the glTF default of 1, so materials render non-metallic.
  if (!materials.empty()) {
    json << ",\"materials\":[";
    std::ostringstream images, textures;
    int textureCount = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
      const GltfMaterial& m = materials[i];
      json << (i ? "," : "") << "{\"doubleSided\":" << (m.doubleSided ? "true" : "false")
           << ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" << m.colour.r << "," << m.colour.g << "," << m.colour.b
           << "," << m.colour.a << "],\"metallicFactor\":0";
      if (!m.texture.empty()) {
        // Textures are numbered only among materials that have one, so the n-th textured material
        // uses image and texture n.
        json << ",\"baseColorTexture\":{\"index\":" << textureCount << "}";
        images << (textureCount ? "," : "") << "{\"uri\":\"" << m.texture << "\"}";
        textures << (textureCount ? "," : "") << "{\"source\":" << textureCount << "}";
        ++textureCount;
      }
      json << "}}";
    }
    json << "]";
    if (textureCount) json << ",\"images\":[" << images.str() << "],\"textures\":[" << textures.str() << "]";
  }
  // All animated nodes share one animation named move.
  if (animationChannels) {
    json << ",\"animations\":[{\"name\":\"move\",\"samplers\":[" << samplers.str() << "],\"channels\":["
         << channels.str() << "]}]";
  }
  // The buffer is referenced by file name alone, relative to the .gltf, and its length includes
  // the alignment padding.
  json << ",\"accessors\":[" << accessors.str() << "],\"bufferViews\":[" << views.str() << "],\"buffers\":[{\"uri\":\""
       << name << ".bin\",\"byteLength\":" << bin.size() << "}]}";
  // Each temporary stream is closed when its statement ends, so both files are complete once the
  // function returns.
  std::ofstream(dir / (name + ".gltf"), std::ios::binary) << json.str();
  std::ofstream(dir / (name + ".bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
}

}  // namespace vq::test
