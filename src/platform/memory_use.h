#pragma once
// What the process holds in memory, read at chosen points (scene and map changes) to
// see where memory goes. Linux: /proc/self/smaps and glibc's malloc statistics; zeros
// elsewhere.
#include <cstddef>
#include <cstdint>

namespace vq::platform {

struct memoryUse {
  long residentKiB = 0;     // every resident page
  long ownKiB = 0;          // heap, stacks, anonymous mappings: the program's own memory
  long libraryKiB = 0;      // file pages of the shared libraries and the executable
  long libraryCopyKiB = 0;  // pages of those files the process wrote (relocations, data)
  long heapUsedKiB = 0;     // malloc: bytes handed out and not freed, mmapped blocks included
  long heapFreeKiB = 0;     // malloc: free bytes inside its heaps (resident or not)
};
// This process's figures: the mappings of /proc/self/smaps and the malloc statistics.
memoryUse ReadMemoryUse();
// The mapping figures (not the malloc ones) of any process's smaps file, e.g.
// "/proc/PID/smaps"; all 0 when it cannot be read (the process has ended).
memoryUse ReadMappedMemory(const char* smapsPath);

// Pixels held as textures by the images alive now (4 bytes a texel, RGBA8).
struct pictureMemory {
  int textures = 0;
  std::uint64_t textureBytes = 0;
  std::uint64_t cpuBytes = 0;  // copies the backend keeps beside its textures (visibility summaries)
};
pictureMemory PictureMemory();

// Logs (as an info line, so only with --verbose) the figures above with `where`:
// "memory at WHERE: own N KiB, resident N KiB, ...". A line benchmarks parse.
void LogMemoryCheckpoint(const char* where);

// Makes the allocator serve every block of 128 KiB or more from its own mapping, which
// goes back to the system when freed. By default the threshold climbs with each large
// block freed, and the heaps of the rasteriser's threads then keep ~4 MiB of freed
// pixel and command buffers. Call once, before the platform starts.
void TuneHeap();

// Hands the heap's free pages back to the system (after loading, when the large
// temporary buffers of decoding are gone).
void TrimHeap();

}  // namespace vq::platform
