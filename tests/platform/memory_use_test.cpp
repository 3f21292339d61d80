/*
 * Tests ReadMappedMemory on smaps-style text written to a temporary file. One case checks how four
 * mappings add up into resident, own, library-copy and library totals. The other checks that a
 * path that cannot be opened gives zero totals.
 */
#include "platform/memory_use.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vq::platform {
namespace {

// A file mapping's written pages count as the libraries' copies, every other mapping's
// anonymous pages as the program's own; the rest of the resident pages are file pages.
TEST(MemoryUseTest, MappingsSplitIntoOwnLibraryAndWrittenLibraryPages) {
  test::TempDir dir;
  const std::filesystem::path smaps = dir.path() / "smaps";
  test::WriteFile(smaps,
                  "55d0c0000000-55d0c0100000 r-xp 00000000 08:01 1234   /usr/bin/game\n"
                  "Size:               1024 kB\n"
                  "Rss:                 600 kB\n"
                  "Anonymous:            40 kB\n"
                  "55d0c1000000-55d0c2000000 rw-p 00000000 00:00 0      [heap]\n"
                  "Rss:                2000 kB\n"
                  "Anonymous:          2000 kB\n"
                  "7f0000000000-7f0000100000 rw-p 00000000 00:00 0 \n"
                  "Rss:                 300 kB\n"
                  "Anonymous:           250 kB\n"
                  "7f0000200000-7f0000300000 r--p 00000000 08:01 99     /usr/lib/libGL.so.1\n"
                  "Rss:                 100 kB\n"
                  "Anonymous:             0 kB\n"
                  "VmFlags: rd mr mw me\n");
  // The path is passed as a C string, so this file stands in for the process's own smaps.
  const memoryUse use = ReadMappedMemory(smaps.string().c_str());
  // The four Rss lines add up: 600 + 2000 + 300 + 100 = 3000.
  EXPECT_EQ(use.residentKiB, 3000);
  // The heap's 2000 plus the unnamed mapping's 250 make 2250.
  EXPECT_EQ(use.ownKiB, 2250);
  // Only the binary's 40 anonymous kB count here, since libGL shows 0.
  EXPECT_EQ(use.libraryCopyKiB, 40);
  // This is what is left of the resident pages: 3000 - 2250 - 40 = 710.
  EXPECT_EQ(use.libraryKiB, 710);
  EXPECT_EQ(use.heapUsedKiB, 0) << "the malloc figures are this process's only";
}

TEST(MemoryUseTest, AMissingFileReadsAsNothing) {
  const memoryUse use = ReadMappedMemory("/proc/no-such-process/smaps");
  EXPECT_EQ(use.residentKiB, 0);
  EXPECT_EQ(use.ownKiB, 0);
  EXPECT_EQ(use.libraryKiB, 0);
}

}  // namespace
}  // namespace vq::platform
