#include "platform/memory_use.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#include <malloc.h>
#endif

#include "platform/backend.h"
#include "platform/image_table.h"
#include "platform/log.h"

namespace vq::platform {

memoryUse ReadMappedMemory(const char* smapsPath) {
  memoryUse use;
  // Every mapping's header is "start-end perms offset dev inode [path]"; a path starting
  // with '/' is a file, anything else ([heap], [stack], none) anonymous memory. Its
  // "Anonymous:" pages are the process's own: in a file mapping, the pages it wrote.
  if (std::FILE* smaps = std::fopen(smapsPath, "r")) {
    char line[512];
    bool fileMapping = false;
    while (std::fgets(line, sizeof line, smaps)) {
      const char* space = std::strpbrk(line, " \t");
      if (space == nullptr || space == line) continue;
      if (space[-1] != ':') {
        fileMapping = std::strstr(line, " /") != nullptr;
        continue;
      }
      const long kib = std::strtol(space, nullptr, 10);
      if (std::strncmp(line, "Rss:", 4) == 0) {
        use.residentKiB += kib;
      } else if (std::strncmp(line, "Anonymous:", 10) == 0) {
        (fileMapping ? use.libraryCopyKiB : use.ownKiB) += kib;
      }
    }
    std::fclose(smaps);
  }
  use.libraryKiB = use.residentKiB - use.ownKiB - use.libraryCopyKiB;
  return use;
}

memoryUse ReadMemoryUse() {
  memoryUse use = ReadMappedMemory("/proc/self/smaps");
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  use.heapUsedKiB = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
  use.heapFreeKiB = static_cast<long>(info.fordblks / 1024);
#elif defined(__EMSCRIPTEN__)
  // The browser build has no /proc: its WebAssembly memory is all it holds, all its own.
  use.residentKiB = use.ownKiB = static_cast<long>(emscripten_get_heap_size() / 1024);
  const struct mallinfo info = mallinfo();
  use.heapUsedKiB = static_cast<long>(info.uordblks / 1024);
  use.heapFreeKiB = static_cast<long>(info.fordblks / 1024);
#endif
  return use;
}

pictureMemory PictureMemory() {
  pictureMemory held;
  held.textureBytes = TextureBytesHeld(held.textures);
  held.cpuBytes = Backend().TextureCopyBytes();
  return held;
}

void LogMemoryCheckpoint(const char* where) {
  if (GetLogLevel() < LogLevel::Info) return;
  const memoryUse use = ReadMemoryUse();
  const pictureMemory pictures = PictureMemory();
  LogInfo(
      "memory at %s: own %ld KiB, resident %ld KiB (libraries %ld KiB, their written pages %ld KiB); malloc in use "
      "%ld KiB, free in its heaps %ld KiB; %d textures %llu KiB, copies beside them %llu KiB",
      where, use.ownKiB, use.residentKiB, use.libraryKiB, use.libraryCopyKiB, use.heapUsedKiB, use.heapFreeKiB,
      pictures.textures, static_cast<unsigned long long>(pictures.textureBytes / 1024),
      static_cast<unsigned long long>(pictures.cpuBytes / 1024));
}

void TuneHeap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace vq::platform
