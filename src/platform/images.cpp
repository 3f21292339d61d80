/*
 * Keeps the table of image handles. A handle is an index into a vector of ImageEntry, and freed
 * slots are reused. A root entry owns a backend texture; derived entries are rectangles of that
 * texture, listed in the root's derived vector. LoadGraph takes a picture decoded ahead by
 * PrepareGraph, opens a movie, or decodes the file itself, and MakeGraphFromRgba uploads the
 * result as a new root. DerivationGraph cuts clamped sub-rectangles, while DeleteGraph and
 * DeleteSharingGraph release entries, and a root takes its derived images with it.
 */
#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "platform/movie.h"

namespace vq {
namespace platform {
namespace {

std::vector<ImageEntry>& Table() {
  static std::vector<ImageEntry> table;
  return table;
}

// Returns the lowest free slot, so a released handle number is reused. Only when no slot is free
// does the table grow, which can move every entry and invalidate pointers into it.
int NewHandle() {
  std::vector<ImageEntry>& table = Table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i].used) return static_cast<int>(i);
  }
  table.emplace_back();
  return static_cast<int>(table.size() - 1);
}

// A handle outside the table or on a freed slot gives nullptr; this is the only liveness check for
// handles.
ImageEntry* FindMutable(int handle) {
  std::vector<ImageEntry>& table = Table();
  if (handle < 0 || handle >= static_cast<int>(table.size()) || !table[handle].used) return nullptr;
  return &table[handle];
}

// Releasing a root deletes its texture and clears every image derived from it, so those handles go
// dead too. Releasing a derived image only removes it from its root's list and leaves the texture
// alone.
void Release(int handle) {
  ImageEntry* entry = FindMutable(handle);
  if (!entry) return;
  if (entry->root == handle) {
    // Moved out first because resetting the entry below would discard the list.
    const std::vector<int> derived = std::move(entry->derived);
    Backend().DeleteTexture(entry->texture);
    *entry = ImageEntry{};
    for (int child : derived) {
      if (ImageEntry* childEntry = FindMutable(child)) *childEntry = ImageEntry{};
    }
    return;
  }
  // The root may already be gone, in which case there is no list to update.
  if (ImageEntry* root = FindMutable(entry->root)) std::erase(root->derived, handle);
  *entry = ImageEntry{};
}

}  // namespace

const ImageEntry* FindImage(int handle) { return FindMutable(handle); }

// A root is its own root, and its rectangle is the whole picture at x = y = 0.
int AddRootImage(std::uint32_t texture, int width, int height) {
  const int handle = NewHandle();
  ImageEntry& entry = Table()[handle];
  entry.used = true;
  entry.root = handle;
  entry.texture = texture;
  entry.width = entry.rootWidth = width;
  entry.height = entry.rootHeight = height;
  return handle;
}

bool DecodePicture(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& rgba, int& width, int& height,
                   std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // stb takes the size as an int, hence the 0x7fffffff cap.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return fail("the file is empty or larger than 2 GiB");
  int channels = 0;
  // The header is read first: a small file may claim a picture of gigabytes.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
    return fail(stbi_failure_reason() ? stbi_failure_reason() : "unknown picture format");
  }
  // Both sides must be in 1..8192; for example, 8193 x 10 fails here before any pixel is decoded.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return fail(std::to_string(width) + " x " + std::to_string(height) + " pixels is past the limit of " +
                std::to_string(kMaxPictureSide) + " on a side");
  }
  // Asking for 4 channels makes stb expand every format to RGBA, so rgba gets width*height*4
  // bytes; channels still receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) return fail(stbi_failure_reason() ? stbi_failure_reason() : "damaged picture data");
  rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

// Counts only entries that are their own root and hold a nonzero texture, so a texture shared with
// derived images is counted once. For example, a 256 x 128 root adds 131072 bytes.
std::uint64_t TextureBytesHeld(int& count) {
  std::uint64_t bytes = 0;
  count = 0;
  const std::vector<ImageEntry>& table = Table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ImageEntry& entry = table[i];
    if (!entry.used || entry.root != static_cast<int>(i) || entry.texture == 0) continue;
    ++count;
    bytes += static_cast<std::uint64_t>(entry.rootWidth) * static_cast<std::uint64_t>(entry.rootHeight) * 4;
  }
  return bytes;
}

// Prepared pictures and movies are released first. Then each root's texture is deleted once, and
// emptying the table invalidates every handle so numbering restarts at 0.
void ReleaseAllImages() {
  ReleasePreparedGraphs();
  CloseAllMovies();
  for (ImageEntry& entry : Table()) {
    if (entry.used && entry.root >= 0 && &entry == &Table()[entry.root]) Backend().DeleteTexture(entry.texture);
  }
  Table().clear();
}

}  // namespace platform

namespace {

// A picture decoded ahead of LoadGraph, kept as RGBA together with its path.
struct preparedGraph {
  std::string path;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
};

// Oldest first.
std::vector<preparedGraph>& PreparedGraphs() {
  static std::vector<preparedGraph> prepared;
  return prepared;
}

}  // namespace

void PrepareGraph(const std::string& path) {
  std::vector<preparedGraph>& prepared = PreparedGraphs();
  // Movies are never decoded ahead, and a path already cached is not decoded again.
  if (IsMoviePath(path)) return;
  for (const preparedGraph& p : prepared) {
    if (p.path == path) return;
  }
  std::vector<std::uint8_t> bytes;
  preparedGraph picture;
  // An unreadable or undecodable file is skipped silently; LoadGraph retries it and logs the
  // problem then.
  if (!ReadContentFile(path, bytes, nullptr) ||
      !platform::DecodePicture(bytes, picture.rgba, picture.width, picture.height, nullptr)) {
    return;
  }
  picture.path = path;
  prepared.push_back(std::move(picture));
  // Drops the oldest pictures until the cached RGBA bytes fit kPreparedGraphBytes. A single
  // picture over the limit is dropped at once, including the one just added.
  std::size_t total = 0;
  for (const preparedGraph& p : prepared) total += p.rgba.size();
  while (total > kPreparedGraphBytes && !prepared.empty()) {
    total -= prepared.front().rgba.size();
    prepared.erase(prepared.begin());
  }
}

void ReleasePreparedGraphs() {
  PreparedGraphs().clear();
  PreparedGraphs().shrink_to_fit();
}

// The second argument is ignored. A cached picture serves one load only: it is moved out of the
// cache, so loading the same path again decodes the file. Failures log a content problem and
// return -1.
int LoadGraph(const std::string& path, bool) {
  if (IsMoviePath(path)) return OpenMovieGraph(path);  // a movie plays into an image
  std::vector<preparedGraph>& prepared = PreparedGraphs();
  for (auto p = prepared.begin(); p != prepared.end(); ++p) {
    if (p->path != path) continue;
    const preparedGraph picture = std::move(*p);
    prepared.erase(p);
    return MakeGraphFromRgba(picture.width, picture.height, picture.rgba.data());
  }
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadContentFile(path, bytes, &why)) {
    LogContentProblem(path, "image \"%s\" %s", path.c_str(), why.c_str());
    return -1;
  }
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  if (!platform::DecodePicture(bytes, rgba, width, height, &error)) {
    LogContentProblem(path, "image \"%s\" could not be decoded: %s", path.c_str(), error.c_str());
    return -1;
  }
  return MakeGraphFromRgba(width, height, rgba.data());
}

// A non-positive size returns -1 before the backend is touched.
int MakeGraphFromRgba(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0) return -1;
  const std::uint32_t texture = platform::Backend().CreateTexture(width, height, rgba);
  return platform::AddRootImage(texture, width, height);
}

// Only a root can be updated, and the buffer must hold its full width*height RGBA; a derived
// handle gives -1.
int UpdateGraphRgba(int handle, const std::uint8_t* rgba) {
  const platform::ImageEntry* entry = platform::FindImage(handle);
  if (!entry || entry->root != handle) return -1;
  platform::Backend().UpdateTexture(entry->texture, entry->width, entry->height, rgba);
  return 0;
}

// Coordinates are relative to the source, which may itself be derived, so offsets add up. Example:
// a 100x50 source at (10,0) of its root, asked for (90,40,20,20), clamps to right 100 and bottom
// 50. The result is a 10x10 image at (100,40) of the root, and a warning is logged.
int DerivationGraph(int x, int y, int width, int height, int src) {
  const platform::ImageEntry* source = platform::FindImage(src);
  if (!source || width <= 0 || height <= 0) return -1;
  // Clamp to the source so a cell that reaches past the picture never samples outside it.
  // Sums in 64 bits: cell values come from definition files and may be near INT_MAX.
  const std::int64_t wantRight = std::int64_t{x} + width, wantBottom = std::int64_t{y} + height;
  const int left = std::clamp(x, 0, source->width), top = std::clamp(y, 0, source->height);
  const int right = static_cast<int>(std::clamp<std::int64_t>(wantRight, left, source->width));
  const int bottom = static_cast<int>(std::clamp<std::int64_t>(wantBottom, top, source->height));
  if (right != wantRight || bottom != wantBottom || left != x || top != y) {
    LogWarning("sub-image (%d, %d, %d, %d) reaches outside its %d x %d picture", x, y, width, height, source->width,
               source->height);
  }
  // A rectangle wholly outside the source clamps to zero width or height and gives -1.
  if (right <= left || bottom <= top) return -1;
  // NewHandle may grow the table: take what is needed from the source entry first.
  const int rootHandle = source->root;
  const int sourceX = source->x, sourceY = source->y;
  const int handle = platform::NewHandle();
  // References are taken only after NewHandle, since growing the table would leave earlier ones
  // dangling.
  platform::ImageEntry& root = platform::Table()[rootHandle];
  platform::ImageEntry& entry = platform::Table()[handle];
  entry.used = true;
  entry.root = rootHandle;
  entry.texture = root.texture;
  entry.x = sourceX + left;
  entry.y = sourceY + top;
  entry.width = right - left;
  entry.height = bottom - top;
  entry.rootWidth = root.rootWidth;
  entry.rootHeight = root.rootHeight;
  // Listed in the root so that releasing the root also frees this image.
  root.derived.push_back(handle);
  return handle;
}

// A movie image is closed before its entry is released.
int DeleteGraph(int handle) {
  if (!platform::FindImage(handle)) return -1;
  if (IsMovieGraph(handle)) CloseMovieGraph(handle);
  platform::Release(handle);
  return 0;
}

// Releases the given handle's root, which frees every image sharing that texture, including this
// handle.
int DeleteSharingGraph(int handle) {
  const platform::ImageEntry* entry = platform::FindImage(handle);
  if (!entry) return -1;
  if (IsMovieGraph(entry->root)) CloseMovieGraph(entry->root);
  platform::Release(entry->root);
  return 0;
}

// Reports the rectangle's size, not the root's; either out pointer may be null.
int GetGraphSize(int handle, int* width, int* height) {
  const platform::ImageEntry* entry = platform::FindImage(handle);
  if (!entry) return -1;
  if (width) *width = entry->width;
  if (height) *height = entry->height;
  return 0;
}

bool IsValidGraph(int handle) { return platform::FindImage(handle) != nullptr; }

}  // namespace vq
