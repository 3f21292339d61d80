// Writes decoded archives of every version into a folder: seeds for archive_fuzz.
#include <cstdio>
#include <fstream>
#include <string>

#include "archive/archive_writer.h"

int main(int argc, char** argv) {
  // Takes exactly one argument, the output folder; a wrong count exits with 2, a failed build with
  // 1.
  if (argc != 2) return 2;
  const std::string text = "[a]\r\nkey = value value value value value value\r\n";
  // One seed per archive version, 0 to 4, written as v0.dx to v4.dx.
  for (int version = 0; version <= 4; ++version) {
    vq::archiveWriteOptions options;
    options.version = version;
    options.key = vq::MakeArchiveKey("fuzz");
    std::vector<vq::archiveInputFile> files = {
        {"a.txt", std::vector<std::uint8_t>(text.begin(), text.end()), false},
        {"dir/sub/b.bin", {1, 2, 3, 4, 5}, false},
        {"empty", {}, true},
    };
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!vq::BuildArchive(files, options, bytes, &error)) return 1;
    // XOR with the same key undoes itself: this turns the keyed archive back into the decoded form
    // that archive_fuzz keys again.
    vq::XorWithArchiveKey(bytes.data(), bytes.size(), 0, options.key);
    std::ofstream out(std::string(argv[1]) + "/v" + std::to_string(version) + ".dx", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
