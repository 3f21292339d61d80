// Archive entry compression: hand-made vectors, round trips and damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archive/archive_compress.h"
#include "support/definition_text.h"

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

// One code of a compressed block, read by the format's rules: a literal (length 0) or a match.
struct code {
  std::size_t at = 0;  // output offset where the code's bytes go
  std::size_t length = 0;
  std::size_t distance = 0;
  std::uint8_t literal = 0;
};

std::vector<code> Codes(const Bytes& block) {
  std::vector<code> codes;
  const std::uint8_t escape = block[8];
  std::size_t o = 0;
  for (std::size_t i = kCompressedHeaderBytes; i < block.size();) {
    if (block[i] != escape || block[i + 1] == escape) {
      codes.push_back({o++, 0, 0, block[i]});
      i += block[i] == escape ? 2 : 1;
      continue;
    }
    unsigned c = block[i + 1];
    i += 2;
    if (c > escape) --c;
    std::size_t length = (c >> 3) + kCompressMinMatch;
    if (c & 4) length += static_cast<std::size_t>(block[i++]) << 5;
    std::size_t distance = 0;
    for (unsigned k = 0; k <= (c & 3); ++k) distance |= static_cast<std::size_t>(block[i++]) << (8 * k);
    codes.push_back({o, length, distance + 1, 0});
    o += length;
  }
  return codes;
}

// The match code that writes output offset `at`, or none.
const code* MatchCovering(const std::vector<code>& codes, std::size_t at) {
  for (const code& c : codes) {
    if (c.length > 0 && c.at <= at && at < c.at + c.length) return &c;
  }
  return nullptr;
}

Bytes RandomBytes(std::mt19937& rng, std::size_t n, int low, int high) {
  std::uniform_int_distribution<int> byte(low, high);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(byte(rng));
  return b;
}

// Definition text like the game's object files, as data_bench packs it.
std::string DefinitionText(std::size_t size) {
  std::mt19937 rng(11);
  return test::DefinitionText(rng, size);
}

TEST(CompressTest, MatchTakesBackTheLiteralsBeforeIt) {
  // Bytes 1..255 at random, then the first 5000 of them again. The escape byte 0 occurs only
  // at the first two offsets of the repeated block. The random part is searched more and
  // more sparsely (it does not compress), so the repeat is found some bytes after its start;
  // the bytes before it, already written as literals (the two escape bytes among them, two
  // bytes each), must join the match so that one match covers the whole repeat.
  std::mt19937 rng(7);
  Bytes input = RandomBytes(rng, 20000, 1, 255);
  input[0] = input[1] = 0;
  input.insert(input.end(), input.begin(), input.begin() + 5000);
  const Bytes packed = CompressArchiveData(input.data(), input.size());
  ASSERT_EQ(packed[8], 0);  // the escape byte
  EXPECT_EQ(RoundTrip(input), input);
  const std::vector<code> codes = Codes(packed);
  const code* repeat = MatchCovering(codes, 20000);
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->at, 20000u);
  EXPECT_EQ(repeat->distance, 20000u);
  EXPECT_EQ(repeat->length, 5000u);
  // Nothing else: 20000 literals (two of them escapes) and one match (4 bytes with the length
  // byte and a two-byte distance).
  EXPECT_EQ(packed.size(), kCompressedHeaderBytes + 20002 + 5);
}

TEST(CompressTest, MatchAtTheFarthestDistance) {
  // 4096 random bytes, a run of one byte up to offset 262143, then the random bytes again:
  // the repeat is 262143 bytes back, the farthest the encoder looks (a three-byte distance).
  std::mt19937 rng(9);
  const Bytes block = RandomBytes(rng, 4096, 0, 255);
  const std::size_t repeatAt = (std::size_t{1} << 18) - 1;
  Bytes input = block;
  input.resize(repeatAt, 0x55);
  input.insert(input.end(), block.begin(), block.end());
  EXPECT_EQ(RoundTrip(input), input);
  const std::vector<code> codes = Codes(CompressArchiveData(input.data(), input.size()));
  const code* repeat = MatchCovering(codes, repeatAt);
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->at, repeatAt);
  EXPECT_EQ(repeat->distance, repeatAt);
  EXPECT_EQ(repeat->length, block.size());
}

TEST(CompressTest, RoundTripsParsedText) {
  const struct {
    const char* name;
    Bytes input;
  } cases[] = {
      {"definition text",
       [] {
         const std::string t = DefinitionText(60000);
         return Bytes(t.begin(), t.end());
       }()},
      // A period shorter than the match: matches overlap their own output.
      {"three-byte period",
       [] {
         Bytes b;
         for (int i = 0; i < 3000; ++i) b.push_back(static_cast<std::uint8_t>("abc"[i % 3]));
         return b;
       }()},
      // Long literal runs between repeats of earlier blocks.
      {"literal runs between matches",
       [] {
         std::mt19937 rng(3);
         Bytes b = RandomBytes(rng, 2000, 0, 255);
         for (int k = 0; k < 6; ++k) {
           const Bytes fresh = RandomBytes(rng, 1500 + 700 * k, 0, 255);
           b.insert(b.end(), fresh.begin(), fresh.end());
           const std::size_t from = (k * 311) % 1500;
           b.insert(b.end(), b.begin() + from, b.begin() + from + 20 + 9 * k);
         }
         return b;
       }()},
      // Text in which the escape byte (the rarest value) stands next to repeated words.
      {"escape bytes beside matches",
       [] {
         std::string t;
         for (int i = 0; i < 400; ++i)
           t += std::string(i % 7 == 0 ? "\x01" : "") + "key_" + std::to_string(i % 23) + "=" + std::to_string(i) + ";";
         return Bytes(t.begin(), t.end());
       }()},
      // Matches of 35 and 36 bytes: the longest without, and the shortest with, the length byte.
      {"lengths around the length byte",
       [] {
         std::mt19937 rng(5);
         const Bytes word = RandomBytes(rng, 36, 0, 255);
         Bytes b = word;
         for (int k = 0; k < 8; ++k) {
           const Bytes gap = RandomBytes(rng, 50, 0, 255);
           b.insert(b.end(), gap.begin(), gap.end());
           b.insert(b.end(), word.begin(), word.begin() + (k % 2 ? 36 : 35));
         }
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const Bytes packed = CompressArchiveData(c.input.data(), c.input.size());
    Bytes out;
    ASSERT_TRUE(DecompressArchiveData(packed.data(), packed.size(), c.input.size(), out)) << c.name;
    EXPECT_EQ(out, c.input) << c.name;
    // Every match copies from inside the output written before it.
    for (const code& m : Codes(packed)) {
      if (m.length > 0) {
        EXPECT_LE(m.distance, m.at) << c.name;
      }
    }
  }
}

TEST(CompressTest, DefinitionTextPacksSmall) {
  // 100 KB of definition text packs to 22.9% of its size; the lazy parse with one byte of
  // lookahead and a single 4-byte hash chain gave 24.0%.
  const std::string text = DefinitionText(100000);
  const Bytes packed = CompressArchiveData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_LE(packed.size(), text.size() * 236 / 1000);
}

}  // namespace
}  // namespace vq
