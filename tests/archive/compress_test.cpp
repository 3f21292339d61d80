// Archive entry compression: hand-made vectors, round trips and damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archive/archive_compress.h"

namespace vq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A compressed block from its body: the 9-byte header is filled in.
Bytes Block(std::uint32_t outSize, std::uint8_t escape, const Bytes& body) {
  Bytes b(9);
  const auto inSize = static_cast<std::uint32_t>(9 + body.size());
  for (int k = 0; k < 4; ++k) {
    b[k] = static_cast<std::uint8_t>(outSize >> (8 * k));
    b[4 + k] = static_cast<std::uint8_t>(inSize >> (8 * k));
  }
  b[8] = escape;
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Decode(const Bytes& block, std::uint64_t expected, bool& ok) {
  Bytes out;
  ok = DecompressArchiveData(block.data(), block.size(), expected, out);
  return out;
}

TEST(DecompressTest, HandMadeVectors) {
  const struct {
    const char* name;
    Bytes block;
    std::string want;
  } cases[] = {
      // Distance 1, length 10: the match overlaps its own output and repeats the last byte.
      {"overlapping match", Block(12, 0xFF, {'a', 'b', 0xFF, (10 - 4) << 3, 0}), "abbbbbbbbbbb"},
      {"escape twice is one escape byte", Block(3, 'x', {'a', 'x', 'x', 'b'}), "axb"},
      // Escape 0x10: a code above it is stored one higher. c' = 0x30 (length 10, 1-byte
      // distance) is written as 0x31; distance 2 repeats "ab".
      {"code above the escape byte", Block(12, 0x10, {'a', 'b', 0x10, 0x31, 1}), "abababababab"},
      // Bit 2: one more byte shifted left by 5. Length = 1 + (1 << 5) + 4 = 37.
      {"extended length", Block(38, 0xFF, {'z', 0xFF, (1 << 3) | 4, 1, 0}), std::string(38, 'z')},
  };
  for (const auto& c : cases) {
    bool ok = false;
    Bytes out = Decode(c.block, c.want.size(), ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << c.name;
  }
}

TEST(DecompressTest, WideDistances) {
  // 257 literals (escape 0xFF never used), then a match 257 back (two-byte field, value 256).
  Bytes body;
  for (int i = 0; i < 257; ++i) body.push_back(static_cast<std::uint8_t>(i % 200));
  Bytes two = body;
  two.insert(two.end(), {0xFF, (0 << 3) | 1, 0x00, 0x01});
  bool ok = false;
  Bytes out = Decode(Block(261, 0xFF, two), 261, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(std::equal(out.begin() + 257, out.end(), out.begin()));

  // Three-byte distance: 70000 literals, then a match 70000 back (value 69999).
  Bytes big;
  for (int i = 0; i < 70000; ++i) big.push_back(static_cast<std::uint8_t>((i * 7) % 251));
  Bytes three = big;
  const std::uint32_t d = 69999;
  three.insert(three.end(), {0xFF, (0 << 3) | 2, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                             static_cast<std::uint8_t>(d >> 16)});
  out = Decode(Block(70004, 0xFF, three), 70004, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(std::equal(out.begin() + 70000, out.end(), out.begin()));
}

TEST(DecompressTest, DamagedStreamsAreRefused) {
  const struct {
    const char* name;
    Bytes block;
    std::uint64_t expected;
  } cases[] = {
      {"match reaching before the start", Block(6, 0xFF, {'a', 'b', 0xFF, 0, 2}), 6},
      {"match at the very start", Block(4, 0xFF, {0xFF, 0, 0}), 4},
      {"match past the declared size", Block(5, 0xFF, {'a', 0xFF, (10 - 4) << 3, 0}), 5},
      {"literal past the declared size", Block(1, 0xFF, {'a', 'b'}), 1},
      {"stream ends before the output is full", Block(5, 0xFF, {'a', 'b'}), 5},
      {"escape as the last byte", Block(2, 0xFF, {'a', 0xFF}), 2},
      {"missing length byte", Block(40, 0xFF, {'a', 0xFF, 4}), 40},
      {"missing distance bytes", Block(300, 0xFF, {'a', 0xFF, 1, 0}), 300},
      {"distance width 4", Block(5, 0xFF, {'a', 0xFF, 3, 0, 0, 0, 0}), 5},
      {"declared output differs from the entry", Block(3, 0xFF, {'a', 'b', 'c'}), 4},
      {"header shorter than 9 bytes", Bytes{3, 0, 0, 0, 8, 0, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    bool ok = true;
    Decode(c.block, c.expected, ok);
    EXPECT_FALSE(ok) << c.name;
  }
  // Declared compressed size that lies about the block length.
  Bytes lying = Block(3, 0xFF, {'a', 'b', 'c'});
  lying[4] = 50;
  bool ok = true;
  Decode(lying, 3, ok);
  EXPECT_FALSE(ok);
  // A decompressed size no block of this length can produce is refused before allocating.
  Bytes huge = Block(0xFFFFFFF0u, 0xFF, {'a', 0xFF, 0xFC, 0xFF, 0});
  Decode(huge, 0xFFFFFFF0u, ok);
  EXPECT_FALSE(ok);
}

Bytes RoundTrip(const Bytes& input) {
  Bytes packed = CompressArchiveData(input.data(), input.size());
  Bytes out;
  EXPECT_TRUE(DecompressArchiveData(packed.data(), packed.size(), input.size(), out));
  return out;
}

TEST(CompressTest, RoundTripsEveryKindOfInput) {
  std::mt19937 rng(1234);
  std::vector<Bytes> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  inputs.push_back(Bytes(100000, 0));  // runs far longer than the longest match
  Bytes random(50000);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  inputs.push_back(random);
  Bytes allValues;  // every byte value occurs, so the escape byte occurs as a literal
  for (int r = 0; r < 64; ++r) {
    for (int v = 0; v < 256; ++v) allValues.push_back(static_cast<std::uint8_t>(v * (r % 3 + 1)));
  }
  inputs.push_back(allValues);
  Bytes farRepeat = random;  // repeats 50000 bytes back: three-byte distances
  farRepeat.insert(farRepeat.end(), random.begin(), random.end());
  inputs.push_back(farRepeat);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "object_" + std::to_string(i % 37) + " = " + std::to_string(i * 13) + "\r\n";
  inputs.emplace_back(text.begin(), text.end());
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(RoundTrip(inputs[i]), inputs[i]) << "input " << i;

  // Repetitive input compresses well.
  Bytes packedText = CompressArchiveData(inputs.back().data(), inputs.back().size());
  EXPECT_LT(packedText.size(), inputs.back().size() / 2);
}

}  // namespace
}  // namespace vq
