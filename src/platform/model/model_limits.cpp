// Pre-import checks of model files. Both scanners are single passes without recursion, so
// a file of any nesting is looked at in constant stack.
#include "platform/model/model_limits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vq::platform {
namespace {

// Only the four whitespace characters JSON allows are matched; they are used to look past a
// closing quote for a ':' so that a member name can be told apart from a string value.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Any mix of these characters counts as part of a number, so the scanners find only where a number
// ends; strtoll judges the text itself afterwards.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The "nodes" array of a glTF: the parent of every node, depth from the roots.
std::string CheckNodeTree(int nodeCount, const std::vector<std::pair<int, long long>>& edges) {
  // A parent of -1 means no edge has named the node as a child yet. Both vectors are sized by
  // nodeCount, which CheckGltfJson has already capped at kMaxModelNodes.
  std::vector<int> parent(static_cast<std::size_t>(nodeCount), -1);
  std::vector<std::vector<int>> children(static_cast<std::size_t>(nodeCount));
  for (const auto& [from, to] : edges) {
    // The child index arrives as a long long, so a value such as 5000000000 is refused here
    // instead of wrapping when it is cast to int below.
    if (to < 0 || to >= nodeCount) {
      return "node " + std::to_string(from) + " names child " + std::to_string(to) + ", which does not exist";
    }
    const int child = static_cast<int>(to);
    // A node named as a child a second time, or as its own child, is refused before depths are
    // computed. After this loop every node has at most one parent.
    if (parent[child] != -1 || child == from) {
      return "node " + std::to_string(child) + " is the child of more than one node";
    }
    parent[child] = from;
    children[from].push_back(child);
  }
  // Breadth first from the roots; a node never reached sits on a cycle.
  std::vector<int> depth(static_cast<std::size_t>(nodeCount), 0);
  // The queue is read by index and never popped, so once the walk ends its size is the number of
  // nodes reached from a root.
  std::vector<int> queue;
  for (int n = 0; n < nodeCount; ++n) {
    // Only nodes that no node names as a child are roots, and they start at depth 1.
    if (parent[n] == -1) {
      depth[n] = 1;
      queue.push_back(n);
    }
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int n = queue[head];
    // With a chain of 65 nodes, the last node gets depth 65 and is refused when it is dequeued,
    // because the limit is 64.
    if (depth[n] > kMaxModelNodeDepth) {
      return "the node hierarchy is deeper than the limit of " + std::to_string(kMaxModelNodeDepth);
    }
    for (int child : children[n]) {
      // Each node has a single parent, so each child is pushed at most once and the queue never
      // grows past nodeCount.
      depth[child] = depth[n] + 1;
      queue.push_back(child);
    }
  }
  // A node on a cycle has a parent but cannot be reached from any root. For example, if nodes 0
  // and 1 name each other, neither is a root, neither is queued, and the size check fails.
  if (queue.size() != static_cast<std::size_t>(nodeCount)) return "the node hierarchy has a cycle";
  return {};
}

// Scans the text in one pass without validating it as JSON. It tracks only open brackets and
// member names, finds the objects of the root "nodes" array and the numbers in their "children"
// arrays, and passes the collected edges to CheckNodeTree. Literals, commas and colons that are
// not part of this are skipped.
std::string CheckGltfJson(std::string_view s) {
  struct container {
    char type;        // '{' or '['
    std::string key;  // member name this container is the value of ("" inside arrays)
  };
  std::vector<container> stack;
  // Set from a string followed by ':', and copied into the container that opens next.
  std::string key;  // last member name read in the innermost object
  int nodeCount = 0, currentNode = -1;
  std::vector<std::pair<int, long long>> edges;
  // The innermost container is the array that is the value of the root object's "nodes"; each
  // object opened directly inside it is one node.
  auto inNodes = [&] {
    return stack.size() == 2 && stack[0].type == '{' && stack[1].type == '[' && stack[1].key == "nodes";
  };
  // This is exactly depth 4: root object, "nodes" array, one node object, then that node's
  // "children" array. Numbers at any other depth, such as the values of a "matrix", are never
  // recorded as edges.
  auto inChildren = [&] {
    return stack.size() == 4 && stack[0].type == '{' && stack[1].key == "nodes" && stack[1].type == '[' &&
           stack[2].type == '{' && stack[3].type == '[' && stack[3].key == "children";
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '{' || c == '[') {
      // The check runs before the push, so the container that would be the 65th open one is
      // refused.
      if (static_cast<int>(stack.size()) >= kMaxModelJsonDepth) {
        return "the JSON text nests deeper than the limit of " + std::to_string(kMaxModelJsonDepth);
      }
      if (c == '{' && inNodes()) {
        // A node's index is its position in the array, counted by the objects opened there. That
        // is the same numbering that children entries refer to.
        currentNode = nodeCount++;
        if (nodeCount > kMaxModelNodes) return "more nodes than the limit of " + std::to_string(kMaxModelNodes);
      }
      // Only a container that is the value of an object member carries that member's name. An
      // array element would otherwise inherit a stale name.
      stack.push_back({c, !stack.empty() && stack.back().type == '{' ? key : std::string()});
      key.clear();
      ++i;
    } else if (c == '}' || c == ']') {
      // The type of the closing bracket is not compared with the opening one; only the balance of
      // brackets is kept.
      if (stack.empty()) return "the JSON text closes more than it opens";
      stack.pop_back();
      key.clear();
      ++i;
    } else if (c == '"') {
      std::string text;
      std::size_t j = i + 1;
      // A backslash makes the next character be stored as it stands, so an escaped quote does not
      // end the string. Escapes are not decoded, which matters only for comparisons with "nodes"
      // and "children".
      for (; j < s.size() && s[j] != '"'; ++j) {
        if (s[j] == '\\') ++j;
        if (j < s.size()) text.push_back(s[j]);
      }
      // This also covers text that ends right after a backslash.
      if (j >= s.size()) return "a JSON string is not closed";
      i = j + 1;
      std::size_t k = i;
      while (k < s.size() && IsSpace(s[k])) ++k;
      // The string is a member name only when a ':' follows it inside an object. Any other string
      // is a value and is dropped.
      if (k < s.size() && s[k] == ':' && !stack.empty() && stack.back().type == '{') {
        key = std::move(text);
        i = k + 1;
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t j = i;
      while (j < s.size() && IsNumberChar(s[j])) ++j;
      if (inChildren()) {
        const std::string number(s.substr(i, j - i));
        char* end = nullptr;
        const long long child = std::strtoll(number.c_str(), &end, 10);
        // strtoll must consume the whole token. "1.5" stops at '.', and a lone "-" converts
        // nothing, which leaves end on the '-'. Both are refused.
        if (*end != '\0') return "a child index is not a whole number";
        // The edge belongs to the node object that is open. The child's range is checked later in
        // CheckNodeTree.
        edges.emplace_back(currentNode, child);
      }
      i = j;
    } else {
      ++i;
    }
  }
  // Reaching the end with containers still open means the text is truncated.
  if (!stack.empty()) return "the JSON text is cut short";
  return CheckNodeTree(nodeCount, edges);
}

// Assembles the value from bytes in little-endian order whatever the host's byte order is. The
// caller guarantees that four bytes are available.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A text .x file: template blocks nest by braces; the counts that size the importer's arrays
// follow the opening brace of the blocks below (for Mesh and MeshNormals the face count
// follows the 3 x count coordinates).
std::string CheckDirectXText(std::string_view s) {
  struct countedBlock {
    const char* name;
    // For Mesh, the vertex count is followed by 3 coordinates per vertex, and then comes the face
    // count.
    int perItem;  // numbers per item before a second count, 0 when there is none
  };
  // The order of this table is relied on: the check for a second count picks out MeshMaterialList
  // and AnimationKey by their indices 4 and 5.
  static constexpr countedBlock kBlocks[] = {{"Mesh", 3},
                                             {"MeshNormals", 3},
                                             {"MeshTextureCoords", 0},
                                             {"MeshVertexColors", 0},
                                             {"MeshMaterialList", 0},
                                             {"AnimationKey", 0}};
  // Every count is capped by the smaller of kMaxModelVertices and the file's size in bytes. For
  // example, a 10000-byte file may claim at most 10000 entries in any count.
  const std::int64_t limit = std::min<std::int64_t>(kMaxModelVertices, static_cast<std::int64_t>(s.size()));
  int depth = 0;
  const countedBlock* pending = nullptr;  // keyword seen, brace not yet
  const countedBlock* counting = nullptr;
  int numbersSeen = 0;
  std::int64_t skip = -1;  // numbers to pass before the second count
  // Scanning starts past the fixed 16-byte .x header. PrescanModel calls this function only for
  // files that hold at least those 16 bytes.
  std::size_t i = 16;      // after the header
  while (i < s.size()) {
    const char c = s[i];
    // Comments are skipped so that the words and numbers inside them are never taken as keywords
    // or counts.
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '"') {
      // The contents of a quoted string are skipped. If the closing quote is missing, i runs past
      // the end and the loop stops.
      ++i;
      while (i < s.size() && s[i] != '"') ++i;
      ++i;
    } else if (c == '{') {
      // Braces may nest up to kMaxModelNodeDepth + 8, which is 72 levels.
      if (++depth > kMaxModelNodeDepth + 8) {
        return "the blocks nest deeper than the limit of " + std::to_string(kMaxModelNodeDepth + 8);
      }
      // A brace that follows a keyword starts counting that block. Any other brace, such as one
      // that opens a frame, leaves counting null.
      counting = pending;
      pending = nullptr;
      numbersSeen = 0;
      skip = -1;
      ++i;
    } else if (c == '}') {
      --depth;
      // Any closing brace ends counting, so a count that the block never reached is simply not
      // checked.
      counting = pending = nullptr;
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      const std::string_view word = s.substr(i, j - i);
      for (const countedBlock& block : kBlocks) {
        // A word that is not a keyword leaves pending as it was, so in "Mesh myMesh {" the brace
        // still starts a Mesh block.
        if (word == block.name) pending = &block;
      }
      i = j;
    } else if (c == '-' || c == '+' || (c >= '0' && c <= '9') || c == '.') {
      std::size_t j = i;
      while (j < s.size() && IsNumberChar(s[j])) ++j;
      if (counting) {
        const bool firstCount = numbersSeen == 0;
        // For MeshMaterialList and AnimationKey, the second count is the number right after the
        // first. For Mesh and MeshNormals, it is the number reached when skip falls to 0. For the
        // other blocks skip stays -1, so they have no second count.
        const bool secondCount = counting == &kBlocks[4] || counting == &kBlocks[5] ? numbersSeen == 1 : skip == 0;
        if (firstCount || secondCount) {
          // strtoll reads only the leading whole part of the token, so "12.5" is checked as 12.
          const long long value = std::strtoll(std::string(s.substr(i, j - i)).c_str(), nullptr, 10);
          if (value < 0 || value > limit) {
            return std::string(counting->name) + " claims " + std::to_string(value) + " entries, past the limit of " +
                   std::to_string(limit) + " for this file";
          }
          if (firstCount && counting->perItem > 0) skip = value * counting->perItem + 1;
          // Once the second count is read, the block's remaining numbers are no longer examined.
          if (secondCount) counting = nullptr;
        }
        if (skip > 0) --skip;
        ++numbersSeen;
      }
      i = j;
    } else {
      ++i;
    }
  }
  return {};
}

}  // namespace

std::string PrescanModel(const std::string& ext, const std::vector<std::uint8_t>& bytes) {
  // The size check comes first, so every scan below works on at most kMaxModelFileBytes bytes.
  if (static_cast<std::int64_t>(bytes.size()) > kMaxModelFileBytes) {
    return "the file is larger than the limit of " + std::to_string(kMaxModelFileBytes) + " bytes";
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (ext == "gltf") return CheckGltfJson(text);
  if (ext == "glb") {
    // A binary glTF starts with a 12-byte header holding the "glTF" magic, the version and the
    // total length. The first chunk's length follows at offset 12 and its type at offset 16, and
    // that first chunk must be the JSON one. Its data begins at offset 20.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0 ||
        std::memcmp(bytes.data() + 16, "JSON", 4) != 0) {
      return "not a binary glTF file";
    }
    const std::uint32_t length = Le32(bytes.data() + 12);
    // The length is compared with the bytes left after offset 20, so the test cannot overflow. A
    // 100-byte file, for example, allows a length of at most 80.
    if (length > bytes.size() - 20) return "the JSON chunk reaches past the end of the file";
    return CheckGltfJson(text.substr(20, length));
  }
  // Only .x files whose format field at bytes 8 to 11 reads "txt " are scanned. Every other .x
  // file, and any other extension, returns empty here.
  if (ext == "x" && bytes.size() >= 16 && std::memcmp(bytes.data() + 8, "txt ", 4) == 0) return CheckDirectXText(text);
  return {};
}

}  // namespace vq::platform
