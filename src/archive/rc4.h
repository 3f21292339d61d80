#pragma once
// RC4 (the standard key schedule and keystream). Used for the save file and for making
// the archive key string at start-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vq {

class CRc4 {
 public:
  // Key schedule with keyLength bytes of key (1..256).
  void SetKey(const std::uint8_t* key, std::size_t keyLength);
  // XORs length bytes of input with the keystream into output (which may equal input)
  // and stores one zero byte after them: output must hold length + 1 bytes.
  void Crypt(const std::uint8_t* input, std::size_t length, std::uint8_t* output);
  // The same without the terminating zero byte.
  void Apply(std::uint8_t* data, std::size_t length);

 private:
  std::array<std::uint8_t, 256> s_{};
  std::uint8_t i_ = 0, j_ = 0;
};

// The archive key string handed to the file layer at start-up: RC4 under the 16-byte
// cipher key of the 23-byte seed, cut at the first zero byte (it is a C string).
std::string MakeArchiveKeyString();

}  // namespace vq
