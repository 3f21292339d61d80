/*
 * CRc4 keeps a 256-byte permutation and two indices: SetKey rebuilds the permutation and resets
 * the indices, then Apply and Crypt continue one keystream across calls until the next SetKey.
 * MakeArchiveKeyString runs a fresh stream over a fixed seed.
 */
#include "archive/rc4.h"

#include <cstring>
#include <utility>

namespace vq {

void CRc4::SetKey(const std::uint8_t* key, std::size_t keyLength) {
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<std::uint8_t>(k);
  i_ = j_ = 0;
  // A null or empty key leaves the identity permutation, so the keystream depends on no key.
  if (!key || keyLength == 0) return;
  std::uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = static_cast<std::uint8_t>(j + s_[k] + key[k % keyLength]);
    std::swap(s_[k], s_[j]);
  }
}

void CRc4::Apply(std::uint8_t* data, std::size_t length) {
  for (std::size_t n = 0; n < length; ++n) {
    i_ = static_cast<std::uint8_t>(i_ + 1);
    j_ = static_cast<std::uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    data[n] ^= s_[static_cast<std::uint8_t>(s_[i_] + s_[j_])];
  }
}

void CRc4::Crypt(const std::uint8_t* input, std::size_t length, std::uint8_t* output) {
  if (output != input && length > 0) std::memmove(output, input, length);
  Apply(output, length);
  output[length] = 0;
}

std::string MakeArchiveKeyString() {
  static const char kCipherKey[] = "tikutikutikutiku";    // 16 bytes
  static const char kSeed[] = "Wilbrett_Anco_dami_dami";  // 23 bytes
  CRc4 rc4;
  rc4.SetKey(reinterpret_cast<const std::uint8_t*>(kCipherKey), sizeof kCipherKey - 1);
  // Holds the 23 seed bytes and the zero byte Crypt stores after them.
  std::uint8_t out[sizeof kSeed];
  rc4.Crypt(reinterpret_cast<const std::uint8_t*>(kSeed), sizeof kSeed - 1, out);
  return std::string(reinterpret_cast<const char*>(out));  // ends at the first zero byte
}

}  // namespace vq
