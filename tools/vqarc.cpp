// vqarc: packs a folder into a keyed archive, unpacks one, lists one.
//   vqarc pack DIR ARCHIVE [--version N] [--store] [--key STRING]
//   vqarc unpack ARCHIVE DIR [--key STRING]
//   vqarc list ARCHIVE [--key STRING]
// The key defaults to the game's start-up key, so the game reads what this writes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/rc4.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vqarc pack DIR ARCHIVE [--version 1..4] [--store] [--key STRING]\n"
               "       vqarc unpack ARCHIVE DIR [--key STRING]\n"
               "       vqarc list ARCHIVE [--key STRING]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  int version = vq::kArchiveMaxVersion;
  bool compress = true;
  std::string key = vq::MakeArchiveKeyString();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version" && i + 1 < argc) {
      version = std::atoi(argv[++i]);
      if (version < 1 || version > vq::kArchiveMaxVersion) {
        std::fprintf(stderr, "vqarc: --version must be 1 to %d\n", vq::kArchiveMaxVersion);
        return 2;
      }
    } else if (arg == "--store") {
      compress = false;
    } else if (arg == "--key" && i + 1 < argc) {
      key = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage();
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) return Usage();
  const std::string& command = positional[0];
  const vq::ArchiveKey archiveKey = vq::MakeArchiveKey(key.c_str());
  std::string error;

  if (command == "pack" && positional.size() == 3) {
    vq::archiveWriteOptions options;
    options.version = version;
    options.key = archiveKey;
    options.compress = compress;
    vq::archiveWriteStats stats;
    const auto start = std::chrono::steady_clock::now();
    if (!vq::PackFolder(positional[1], positional[2], options, &error, &stats)) {
      std::fprintf(stderr, "vqarc: %s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu files, %llu bytes -> %llu bytes of data (%.1f%%) in %.2f s\n",
                static_cast<unsigned long long>(stats.files), static_cast<unsigned long long>(stats.inputBytes),
                static_cast<unsigned long long>(stats.storedBytes),
                stats.inputBytes ? 100.0 * stats.storedBytes / stats.inputBytes : 100.0, seconds);
    return 0;
  }
  if ((command == "unpack" && positional.size() == 3) || (command == "list" && positional.size() == 2)) {
    auto archive = vq::CArchive::OpenFile(positional[1], archiveKey, &error);
    if (!archive) {
      std::fprintf(stderr, "vqarc: %s: %s\n", positional[1].c_str(), error.c_str());
      return 1;
    }
    if (command == "unpack") {
      if (!vq::UnpackArchive(*archive, positional[2], &error)) {
        std::fprintf(stderr, "vqarc: %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    std::printf("version %d, code page %u\n%12s %12s  %s\n", archive->Version(), archive->CodePage(), "size", "stored",
                "name");
    for (const vq::archiveListing& item : archive->List()) {
      if (item.directory) {
        std::printf("%12s %12s  %s/\n", "-", "-", item.path.c_str());
      } else {
        std::printf("%12llu %12llu  %s%s\n", static_cast<unsigned long long>(item.entry.size),
                    static_cast<unsigned long long>(item.entry.storedSize), item.path.c_str(),
                    item.entry.compressed ? "" : " (stored)");
      }
    }
    return 0;
  }
  return Usage();
}
