// Archive reading: the key, a hand-built version-1 archive, archives written by our own
// writer in every version, and a table of damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "archive/rc4.h"
#include "archive/archive_compress.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "support/test_support.h"

namespace vq {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Stores the low 16 bits of v little-endian at at and at+1, dropping higher bits; there is no
// bounds check, so the caller must have sized b to hold both bytes.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Little-endian: v = 0x11223344 puts 44 33 22 11 at at..at+3.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
// The tests pair this with Put32 on the same header and table fields, so a value written there
// reads back unchanged.
std::uint32_t Get32(const Bytes& b, std::size_t at) { return LoadU32(b.data() + at); }

TEST(ArchiveKeyTest, ShortKeysRepeatLongKeysAreCut) {
  // Five characters fill 12 bytes as 1-5, 1-5, 1-2 before the transform.
  EXPECT_EQ(MakeArchiveKey("abcde"), MakeArchiveKey("abcdeabcdeab"));
  // Only the first 12 characters count, so a 20-character key equals its 12-character prefix.
  EXPECT_EQ(MakeArchiveKey("abcdefghijklmnopqrst"), MakeArchiveKey("abcdefghijkl"));
  // A change in the fifth character alone must change the derived key.
  EXPECT_NE(MakeArchiveKey("abcde"), MakeArchiveKey("abcdf"));
  // No key string: twelve fill bytes, transformed.
  EXPECT_EQ(MakeArchiveKey(nullptr), MakeArchiveKey(""));
  // The empty string still gets its fill bytes transformed, and the result must not match the
  // fallback key the reader retries with.
  EXPECT_NE(MakeArchiveKey(""), FallbackArchiveKey());
  // Every position has its own transform: equal input bytes give different key bytes.
  const ArchiveKey same = MakeArchiveKey("aaaaaaaaaaaa");
  // Counts positions 1..size-1 whose byte differs from byte 0; requiring at least 8 leaves room
  // for a few chance collisions of the per-position transform.
  int distinct = 0;
  for (std::size_t i = 1; i < same.size(); ++i) distinct += same[i] != same[0];
  EXPECT_GE(distinct, 8);
}

TEST(Rc4Test, PublishedVectors) {
  const struct {
    const char* key;
    const char* plain;
    Bytes cipher;
  } cases[] = {
      {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
      {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
      {"Secret",
       "Attack at dawn",
       {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
  };
  for (const auto& c : cases) {
    CRc4 rc4;
    rc4.SetKey(reinterpret_cast<const std::uint8_t*>(c.key), std::strlen(c.key));
    // One byte longer than the text and prefilled with 0xEE, so the zero that Crypt writes after
    // the ciphertext has room and can be told apart from untouched memory.
    Bytes out(std::strlen(c.plain) + 1, 0xEE);
    rc4.Crypt(reinterpret_cast<const std::uint8_t*>(c.plain), std::strlen(c.plain), out.data());
    EXPECT_EQ(out.back(), 0) << "crypt appends a zero byte";
    out.pop_back();
    EXPECT_EQ(out, c.cipher) << c.key;
  }
  // The start-up key string is a C string made from a 23-byte seed.
  const std::string key = MakeArchiveKeyString();
  // The string is compared by length and by having no embedded NUL, since a NUL would end it early
  // wherever it is used as a C string.
  EXPECT_LE(key.size(), 23u);
  EXPECT_EQ(key.find('\0'), std::string::npos);
}

// A version-1 archive written byte by byte: root holds "readme.txt" and folder "Sub" with
// "a.bin". Version 1: 24-byte header, 40-byte file entries, no compression.
Bytes HandBuiltVersion1(const ArchiveKey& key) {
  // The data area is readme followed by abin: "hello archive" sits at 0..12 (13 bytes) and a.bin
  // at 13..15, which gives the offsets passed to entry() below.
  const std::string readme = "hello archive";
  const std::string abin = "\x01\x02\x03";
  Bytes data = ToBytes(readme + abin);
  // Name table: root "", "readme.txt", "Sub", "a.bin".
  Bytes names;
  // Each name record is a 16-bit unit count, a 16-bit sum of the upper-cased bytes, the
  // upper-cased name zero-padded to units*4 bytes, then the name in its own case with a NUL. The
  // lambda returns the record's offset in the name table.
  auto addName = [&](const std::string& n) {
    const std::size_t at = names.size();
    // Rounds up with at least one spare byte, so the upper-cased copy always ends in a zero:
    // "readme.txt" (10) gives 3 units (12 bytes), "" gives 1, "a.bin" gives 2.
    const std::size_t units = (n.size() + 4) / 4;
    names.resize(at + 4 + units * 4, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
      char c = n[i];
      // Only ASCII a-z are folded; other bytes are kept as they are, and the sum below uses the
      // folded bytes.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      names[at + 4 + i] = static_cast<std::uint8_t>(c);
      // The sum wraps at 16 bits.
      sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(c));
    }
    Put16(names, at, static_cast<std::uint32_t>(units));
    Put16(names, at + 2, sum);
    names.insert(names.end(), n.begin(), n.end());
    names.push_back(0);
    return static_cast<std::uint32_t>(at);
  };
  // Record sizes are 9, 27, 12 and 18 bytes, so the offsets are 0, 9, 36 and 48 and the name table
  // is 66 bytes long.
  const std::uint32_t nRoot = addName(""), nReadme = addName("readme.txt"), nSub = addName("Sub"),
                      nA = addName("a.bin");
  // Four 40-byte entries; only name (+0), attribute (+4), where (+32) and size (+36) are filled,
  // and everything else stays zero.
  Bytes files(4 * 40, 0);
  auto entry = [&](int index, std::uint32_t name, std::uint32_t attr, std::uint32_t where, std::uint32_t size) {
    Put32(files, index * 40, name);
    Put32(files, index * 40 + 4, attr);
    Put32(files, index * 40 + 32, where);
    Put32(files, index * 40 + 36, size);
  };
  // Attribute 0x10 marks a folder (the damage table turns x.bin into one the same way) and 0x20 a
  // file. The root's where of 0 is the first directory record.
  entry(0, nRoot, 0x10, 0, 0);
  entry(1, nReadme, 0x20, 0, static_cast<std::uint32_t>(readme.size()));
  entry(2, nSub, 0x10, 16, 0);  // its directory record
  // a.bin's data starts right after readme's 13 bytes in the data area.
  entry(3, nA, 0x20, static_cast<std::uint32_t>(readme.size()), static_cast<std::uint32_t>(abin.size()));
  // Two 16-byte records, one per folder. In order they hold the folder's own entry offset in the
  // file table, its parent (0xFFFFFFFF for the root, root record offset 0 for Sub), its entry
  // count, and the file-table offset of its first entry (40 = entry 1, 120 = entry 3).
  Bytes dirs(32, 0);
  Put32(dirs, 0, 0), Put32(dirs, 4, 0xFFFFFFFF), Put32(dirs, 8, 2), Put32(dirs, 12, 40);
  Put32(dirs, 16, 80), Put32(dirs, 20, 0), Put32(dirs, 24, 1), Put32(dirs, 28, 120);
  Bytes out(24, 0);
  Put16(out, 0, 0x5844);
  Put16(out, 2, 1);
  // Table block size: 66 + 160 + 32 = 258.
  Put32(out, 4, static_cast<std::uint32_t>(names.size() + files.size() + dirs.size()));
  Put32(out, 8, 24);
  // The tables start after the 24-byte header and 16 data bytes, at 40; fields 16 and 20 are
  // offsets inside that block (66 and 226), the same way plainArchive reads them.
  Put32(out, 12, static_cast<std::uint32_t>(24 + data.size()));
  Put32(out, 16, static_cast<std::uint32_t>(names.size()));
  Put32(out, 20, static_cast<std::uint32_t>(names.size() + files.size()));
  // This order places the data at 24..39 and the tables at 40, matching the header fields above.
  for (const Bytes* part : {&data, &names, &files, &dirs}) out.insert(out.end(), part->begin(), part->end());
  // The whole archive, header included, is keyed from stream position 0, so a wrong key breaks the
  // header and the reader can detect it.
  XorWithArchiveKey(out.data(), out.size(), 0, key);
  return out;
}

// Folds both failure kinds into sentinel strings, so each table case compares a single value that
// tells "not found" apart from "found but unreadable".
std::string ReadPath(const CArchive& a, std::string_view path) {
  archiveEntry e;
  if (!a.FindPath(path, e)) return "<missing>";
  Bytes out;
  if (!a.ReadEntry(e, out)) return "<damaged>";
  return std::string(out.begin(), out.end());
}

TEST(ArchiveReaderTest, HandBuiltVersion1) {
  const ArchiveKey key = MakeArchiveKey("handmade");
  std::string error;
  auto a = CArchive::OpenMemory(HandBuiltVersion1(key), key, &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->Version(), 1);
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"readme.txt", "hello archive"},
      {"README.TXT", "hello archive"},  // names match without regard to case
      {"sub\\a.bin", "\x01\x02\x03"},
      {"SUB/A.BIN", "\x01\x02\x03"},
      {"\\readme.txt", "hello archive"},  // leading separator: the root
      {"./sub/./a.bin", "\x01\x02\x03"},
      {"sub/../readme.txt", "hello archive"},
      {"../readme.txt", "<missing>"},  // ".." fails at the root
      {"sub", "<missing>"},            // a folder is not a file
      {"readme.txt/x", "<missing>"},   // a file is not a folder
      {"a.bin", "<missing>"},
      {"readme.tx", "<missing>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPath(*a, c.path), c.want) << c.path;
}

TEST(ArchiveReaderTest, FallbackKeyIsTriedWhenTheKeyDoesNotDecode) {
  std::string error;
  // Written with the fallback key but opened with another one: the open succeeds only because the
  // reader retries with the fallback.
  auto a = CArchive::OpenMemory(HandBuiltVersion1(FallbackArchiveKey()), MakeArchiveKey("other"), &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(ReadPath(*a, "readme.txt"), "hello archive");
  // Neither the given key nor the fallback decodes this one, so the open must fail.
  EXPECT_FALSE(CArchive::OpenMemory(HandBuiltVersion1(MakeArchiveKey("one")), MakeArchiveKey("two"), &error));
}

std::vector<archiveInputFile> SampleFiles() {
  // A fixed seed keeps the random bytes, and so the compression counts below, the same on every
  // run.
  std::mt19937 rng(7);
  Bytes random(20000);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "[seq_" + std::to_string(i % 50) + "]\r\nframe = " + std::to_string(i) + "\r\n";
  // The ".." entry must stay at index 3: both writer round-trip tests erase begin()+3 to drop it.
  return {
      {"define/list.txt", ToBytes(text), false},
      {"define/empty.txt", {}, false},
      {"tex/Chara/Hero.png", random, false},
      {"tex/chara/../x", {}, false},
      {"top.bin", ToBytes("top"), false},
      {"sound/se/\x83\x65\x83\x58.wav", ToBytes("double-byte name"), false},
      {"empty_folder", {}, true},
  };
}

TEST(ArchiveWriterTest, EveryVersionRoundTrips) {
  auto files = SampleFiles();
  // The remaining set has five files and one explicit folder.
  files.erase(files.begin() + 3);  // the ".." path is refused, tested below
  const ArchiveKey key = MakeArchiveKey("round trip");
  for (int version = 0; version <= 4; ++version) {
    archiveWriteOptions options;
    options.version = version;
    options.key = key;
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(BuildArchive(files, options, bytes, &error)) << error;
    auto a = CArchive::OpenMemory(bytes, key, &error);
    ASSERT_TRUE(a) << "version " << version << ": " << error;
    EXPECT_EQ(a->Version(), version);
    int compressed = 0;
    for (const auto& f : files) {
      if (f.directory) continue;
      archiveEntry e;
      ASSERT_TRUE(a->FindPath(f.path, e)) << f.path;
      // Sums the entries that the reader reports as compressed.
      compressed += e.compressed;
      Bytes out;
      ASSERT_TRUE(a->ReadEntry(e, out)) << f.path;
      EXPECT_EQ(out, f.data) << "version " << version << " " << f.path;
    }
    // Compression needs version 2; the random picture never shrinks, the text does.
    EXPECT_EQ(compressed, version >= 2 ? 1 : 0) << "version " << version;
    // Listing shows files and folders, the empty folder included.
    int listedFiles = 0, listedFolders = 0;
    // Folders implied by file paths are counted as well as the one given explicitly.
    for (const auto& item : a->List()) (item.directory ? listedFolders : listedFiles)++;
    EXPECT_EQ(listedFiles, 5);
    EXPECT_EQ(listedFolders, 6);  // define, tex, tex/Chara, sound, sound/se, empty_folder
  }
}

TEST(ArchiveWriterTest, RefusesBadNames) {
  const std::vector<std::vector<archiveInputFile>> bad = {
      {{"a/../b", {}, false}},
      {{"/abs", {}, false}},
      {{"a//b", {}, false}},
      {{"same.txt", {}, false}, {"SAME.TXT", {}, false}},
      {{"x", {}, false}, {"x/y", {}, false}},
  };
  for (const auto& files : bad) {
    Bytes out;
    std::string error;
    // Default options are used; each set must be refused as a whole: a ".." part, an absolute
    // path, an empty component, two names equal apart from case, and a name used as both file and
    // folder.
    EXPECT_FALSE(BuildArchive(files, {}, out, &error)) << files[0].path;
  }
}

// A valid archive decoded to plain bytes, for the damage table to change.
struct plainArchive {
  // Kept decoded so the damage lambdas can patch fields in place; Encoded() re-keys a copy for the
  // reader.
  Bytes bytes;  // decoded
  ArchiveKey key = MakeArchiveKey("damage");
  std::uint32_t tableOffset() const { return Get32(bytes, 12); }
  std::uint32_t fileTable() const { return tableOffset() + Get32(bytes, 16); }
  std::uint32_t dirTable() const { return tableOffset() + Get32(bytes, 20); }
  // The code relies on XorWithArchiveKey from position 0 being its own inverse: OneFileArchive
  // decodes with it, and this encodes again.
  Bytes Encoded() const {
    Bytes e = bytes;
    XorWithArchiveKey(e.data(), e.size(), 0, key);
    return e;
  }
};

// Root with one stored file "x.bin" holding raw; with a compressed block given, the entry
// is rewritten to say that raw is compressed data of declaredSize bytes.
plainArchive OneFileArchive(const Bytes& raw, std::int64_t declaredSize = -1) {
  plainArchive p;
  archiveWriteOptions options;
  options.key = p.key;
  // Stored, so that only OneFileArchive's own rewrite decides whether the entry is compressed.
  options.compress = false;
  std::string error;
  EXPECT_TRUE(BuildArchive({{"x.bin", raw, false}}, options, p.bytes, &error)) << error;
  // Decodes the writer's output in place so that fields can be read and patched.
  XorWithArchiveKey(p.bytes.data(), p.bytes.size(), 0, p.key);
  if (declaredSize >= 0) {
    // The second entry, x.bin; the damage table reaches the same entry as fileTable()+44.
    const std::size_t entry = p.fileTable() + kArchiveFileEntryBytesV2;  // after the root entry
    // +36 takes the declared (decompressed) size and +40 the stored size;
    // HandMadeCompressedEntryReads shows that the reader then decodes the stored bytes as a block.
    Put32(p.bytes, entry + 36, static_cast<std::uint32_t>(declaredSize));
    Put32(p.bytes, entry + 40, static_cast<std::uint32_t>(raw.size()));
  }
  return p;
}

// Header: output size, whole block length including the 9 header bytes (a 5-byte body gives 14),
// and escape byte 0xFF.
Bytes Block(std::uint32_t outSize, const Bytes& body) {
  Bytes b(9);
  Put32(b, 0, outSize);
  Put32(b, 4, static_cast<std::uint32_t>(9 + body.size()));
  b[8] = 0xFF;
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(ArchiveDamageTest, HandMadeCompressedEntryReads) {
  // Sanity check of the fixture: a good block under the rewritten entry decodes.
  plainArchive p = OneFileArchive(Block(12, {'a', 'b', 0xFF, 6 << 3, 0}), 12);
  std::string error;
  auto a = CArchive::OpenMemory(p.Encoded(), p.key, &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(ReadPath(*a, "x.bin"), "abbbbbbbbbbb");
}

TEST(ArchiveDamageTest, DamagedArchivesAreRefusedWhole) {
  const Bytes content = ToBytes("some file content that is long enough");
  const struct {
    const char* name;
    void (*damage)(plainArchive&);
  } cases[] = {
      {"wrong magic", [](plainArchive& p) { p.bytes[0] = 'Q'; }},
      {"version 5", [](plainArchive& p) { Put16(p.bytes, 2, 5); }},
      {"table block past the end",
       [](plainArchive& p) { Put32(p.bytes, 12, static_cast<std::uint32_t>(p.bytes.size())); }},
      {"table size past the end", [](plainArchive& p) { Put32(p.bytes, 4, Get32(p.bytes, 4) + 1); }},
      {"data area past the end", [](plainArchive& p) { Put32(p.bytes, 8, 0x7FFFFFFF); }},
      {"file table outside the block", [](plainArchive& p) { Put32(p.bytes, 16, 0x10000); }},
      {"directory table outside the block", [](plainArchive& p) { Put32(p.bytes, 20, Get32(p.bytes, 4) - 8); }},
      {"entry count beyond the file table", [](plainArchive& p) { Put32(p.bytes, p.dirTable() + 8, 0x40000000); }},
      {"first entry outside the file table", [](plainArchive& p) { Put32(p.bytes, p.dirTable() + 12, 0xFFFFFF00); }},
      {"name offset past the table", [](plainArchive& p) { Put32(p.bytes, p.fileTable() + 44, 0xFFFFFFF0); }},
      {"data offset past the end", [](plainArchive& p) { Put32(p.bytes, p.fileTable() + 44 + 32, 0x7FFFFFF0); }},
      {"size past the end", [](plainArchive& p) { Put32(p.bytes, p.fileTable() + 44 + 36, 0x7FFFFFF0); }},
      {"compressed size past the end", [](plainArchive& p) { Put32(p.bytes, p.fileTable() + 44 + 40, 0x7FFFFFF0); }},
      {"decompressed size no block could give",
       [](plainArchive& p) {
         // A 20-byte stored block cannot expand to 0xFFFFFFF0 bytes, so this is refused when the
         // archive is opened, not when the entry is read.
         Put32(p.bytes, p.fileTable() + 44 + 40, 20);
         Put32(p.bytes, p.fileTable() + 44 + 36, 0xFFFFFFF0);
       }},
      {"root with a parent", [](plainArchive& p) { Put32(p.bytes, p.dirTable() + 4, 0); }},
      {"folder entry that loops to the root",
       [](plainArchive& p) {
         // Directory record 0 is the root, so the root would become a child of itself.
         Put32(p.bytes, p.fileTable() + 44 + 4, 0x10);  // x.bin becomes a folder ...
         Put32(p.bytes, p.fileTable() + 44 + 32, 0);    // ... whose record is the root's
       }},
  };
  for (const auto& c : cases) {
    // A fresh archive per case, so each damage is tested on its own.
    plainArchive p = OneFileArchive(content);
    c.damage(p);
    std::string error;
    EXPECT_FALSE(CArchive::OpenMemory(p.Encoded(), p.key, &error)) << c.name;
  }

  // A folder entry without a directory record opens (it lists nothing) and paths through
  // it are simply not found.
  {
    plainArchive folder = OneFileArchive(content);
    Put32(folder.bytes, folder.fileTable() + 44 + 4, 0x10);         // x.bin becomes a folder ...
    // 0xFFFFFFFF means the folder has no record; unlike the loop above, this opens, and lookups
    // through it fail.
    Put32(folder.bytes, folder.fileTable() + 44 + 32, 0xFFFFFFFF);  // ... with no record
    std::string error;
    auto archive = CArchive::OpenMemory(folder.Encoded(), folder.key, &error);
    ASSERT_TRUE(archive) << error;
    archiveEntry entry;
    EXPECT_FALSE(archive->FindPath("x.bin/y", entry));
    // Leaving the empty folder through ".." and entering it again still finds nothing.
    EXPECT_FALSE(archive->FindPath("x.bin/../x.bin/y", entry));
  }

  // Truncated anywhere: the tables sit at the end, so every cut is refused.
  plainArchive p = OneFileArchive(content);
  // Every prefix from 0 bytes up to one byte short; each is encoded again so that only its length
  // differs from a good archive.
  for (std::size_t size = 0; size < p.bytes.size(); ++size) {
    Bytes cut(p.bytes.begin(), p.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    XorWithArchiveKey(cut.data(), cut.size(), 0, p.key);
    std::string error;
    EXPECT_FALSE(CArchive::OpenMemory(cut, p.key, &error)) << "cut at " << size;
  }
}

TEST(ArchiveDamageTest, DamagedCompressedEntriesFailToRead) {
  const struct {
    const char* name;
    Bytes block;
    std::uint32_t entrySize;
  } cases[] = {
      {"match reaching before the start", Block(6, {'a', 'b', 0xFF, 0, 5}), 6},
      {"size that lies (entry larger than the block's)", Block(12, {'a', 'b', 0xFF, 6 << 3, 0}), 13},
      {"size that lies (entry smaller than the block's)", Block(12, {'a', 'b', 0xFF, 6 << 3, 0}), 11},
      {"stream ends early", Block(20, {'a', 'b', 0xFF, 6 << 3, 0}), 20},
      {"truncated code", Block(12, {'a', 'b', 'c', 'd', 0xFF}), 12},
  };
  for (const auto& c : cases) {
    plainArchive p = OneFileArchive(c.block, c.entrySize);
    std::string error;
    auto a = CArchive::OpenMemory(p.Encoded(), p.key, &error);
    // The archive must still open: damage inside an entry only shows when that entry is read.
    ASSERT_TRUE(a) << c.name << ": " << error;
    EXPECT_EQ(ReadPath(*a, "x.bin"), "<damaged>") << c.name;
  }
}

// A refused entry once left the entries before it behind. The archive goes into a
// temporary folder renamed into place only when every entry was extracted.
TEST(ArchiveToolTest, UnpackLeavesNothingUnlessEveryEntryIsExtracted) {
  test::TempDir dir;
  plainArchive p = OneFileArchive(ToBytes("escape"));
  // The NUL in the pattern makes it match a NUL-ended name, and the search starts at the table
  // offset so file data cannot match.
  const std::string from = std::string("x.bin") + '\0';
  auto at = std::search(p.bytes.begin() + p.tableOffset(), p.bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, p.bytes.end());
  // "../ab" has the same length as "x.bin", so no other offset in the table moves.
  std::memcpy(&*at, "../ab", 5);
  std::string error;
  auto refused = CArchive::OpenMemory(p.Encoded(), p.key, &error);
  // The reader accepts the name; it is unpacking that has to refuse it.
  ASSERT_TRUE(refused) << error;
  Bytes bytes;
  archiveWriteOptions options;
  options.key = MakeArchiveKey("k");
  ASSERT_TRUE(
      BuildArchive({{"a/first.txt", ToBytes("1"), false}, {"b.txt", ToBytes("2"), false}}, options, bytes, &error));
  auto good = CArchive::OpenMemory(bytes, options.key, &error);
  ASSERT_TRUE(good);

  EXPECT_FALSE(UnpackArchive(*refused, (dir.path() / "out").string(), &error));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out")) << "nothing of a refused archive is left";
  // Counts everything left in the temp directory; any temporary folder left behind would make this
  // nonzero.
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path())) ++left;
  EXPECT_EQ(left, 0u) << "no temporary folder is left either";

  std::filesystem::create_directories(dir.path() / "full");
  test::WriteFile(dir.path() / "full" / "mine.txt", "keep");
  // An existing non-empty target is refused before anything is written, and the user's file stays.
  EXPECT_FALSE(UnpackArchive(*good, (dir.path() / "full").string(), &error));
  EXPECT_NE(error.find("not an empty folder"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "full" / "b.txt"));

  std::filesystem::create_directories(dir.path() / "empty");
  // "new" does not exist and "empty" exists with nothing in it; both are accepted, and the
  // trailing "/" must not matter.
  for (const char* target : {"new", "empty"}) {
    ASSERT_TRUE(UnpackArchive(*good, (dir.path() / target).string() + "/", &error)) << target << ": " << error;
    std::ifstream in(dir.path() / target / "a" / "first.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "1") << target;
  }
}

}  // namespace
}  // namespace vq

namespace vq {
namespace {

Bytes ReadDisk(const std::filesystem::path& p) {
  // Binary mode keeps the "\r\n" of the sample text, so the comparison is byte for byte.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArchiveToolTest, PackThenUnpackIsByteExact) {
  test::TempDir dir;
  const auto in = dir.path() / "in";
  auto files = SampleFiles();
  // Drops the ".." path at index 3, as in EveryVersionRoundTrips.
  files.erase(files.begin() + 3);
  for (const auto& f : files) {
    if (f.directory) {
      std::filesystem::create_directories(in / f.path);
    } else {
      test::WriteFile(in / f.path, std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
    }
  }
  archiveWriteOptions options;
  options.key = MakeArchiveKey("tool");
  std::string error;
  ASSERT_TRUE(PackFolder(in.string(), (dir.path() / "a.dat").string(), options, &error)) << error;
  auto archive = CArchive::OpenFile((dir.path() / "a.dat").string(), options.key, &error);
  ASSERT_TRUE(archive) << error;
  ASSERT_TRUE(UnpackArchive(*archive, (dir.path() / "out").string(), &error)) << error;
  int compared = 0;
  // Walks the input, so every input file and folder must have a twin; extra output would not be
  // caught here.
  for (const auto& item : std::filesystem::recursive_directory_iterator(in)) {
    const auto twin = dir.path() / "out" / std::filesystem::relative(item.path(), in);
    ASSERT_TRUE(std::filesystem::exists(twin)) << twin;
    if (item.is_regular_file()) {
      EXPECT_EQ(ReadDisk(item.path()), ReadDisk(twin)) << twin;
      ++compared;
    }
  }
  // The five sample files; the folders are checked only for existing.
  EXPECT_EQ(compared, 5);
  // An empty folder has no file to imply it, so it has to be carried as its own entry.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "out/empty_folder"));
}

TEST(ArchiveToolTest, UnpackNeverWritesOutsideTheTarget) {
  test::TempDir dir;
  // A name rewritten to "../ab" in the table (same length as "x.bin").
  plainArchive p = OneFileArchive(ToBytes("escape"));
  const std::string from = std::string("x.bin") + '\0';
  auto at = std::search(p.bytes.begin() + p.tableOffset(), p.bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, p.bytes.end());
  std::memcpy(&*at, "../ab", 5);
  std::string error;
  auto archive = CArchive::OpenMemory(p.Encoded(), p.key, &error);
  ASSERT_TRUE(archive) << error;
  EXPECT_FALSE(UnpackArchive(*archive, (dir.path() / "out").string(), &error));
  // If "../ab" were resolved against out, the file would land in dir.path() as "ab".
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ab"));

  // A link planted in the target folder is not followed.
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::filesystem::create_directories(dir.path() / "out2");
  // out2/sub is a link to elsewhere, so writing sub/file.txt through it would put the file outside
  // the target.
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "out2/sub");
  Bytes bytes;
  archiveWriteOptions options;
  options.key = MakeArchiveKey("k");
  ASSERT_TRUE(BuildArchive({{"sub/file.txt", ToBytes("x"), false}}, options, bytes, &error));
  archive = CArchive::OpenMemory(bytes, options.key, &error);
  ASSERT_TRUE(archive);
  EXPECT_FALSE(UnpackArchive(*archive, (dir.path() / "out2").string(), &error));
  // The unpack must fail and leave nothing behind the link.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere/file.txt"));
}

}  // namespace
}  // namespace vq
