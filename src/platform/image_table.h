#pragma once
// The table behind image handles, shared by the 2D drawing, billboards, models and movies.
// A root image owns a backend texture; derived images are rectangles of a root.
#include <cstdint>
#include <string>
#include <vector>

namespace vq::platform {

struct ImageEntry {
  bool used = false;
  int root = -1;  // handle of the image that owns the texture (itself for roots)
  std::uint32_t texture = 0;
  int x = 0, y = 0;  // rectangle inside the root picture, pixels
  int width = 0, height = 0;
  int rootWidth = 0, rootHeight = 0;
  std::vector<int> derived;  // roots only: images cut from this one
};

// The entry of a live handle, or nullptr.
const ImageEntry* FindImage(int handle);
// Adds a root image for pixels already uploaded as a texture; returns its handle.
int AddRootImage(std::uint32_t texture, int width, int height);
// Largest picture side accepted, pixels (8192 x 8192 RGBA is 256 MiB decoded).
inline constexpr int kMaxPictureSide = 8192;
// Decodes a picture file's bytes to RGBA; false (with the reason in error when given) when the
// data is not a picture or a side is past kMaxPictureSide, checked from the header before decoding.
bool DecodePicture(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& rgba, int& width, int& height,
                   std::string* error = nullptr);
// Bytes of the textures the live root images own (4 a texel); `count` gets how many.
std::uint64_t TextureBytesHeld(int& count);
// Releases every image (at platform shutdown).
void ReleaseAllImages();

}  // namespace vq::platform
