// Archive reader on arbitrary bytes: open, list, look every name up and read every entry.
// The input is the decoded archive; it is keyed here so the fuzzer works on the structure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vq::ArchiveKey key = vq::MakeArchiveKey("fuzz");
  std::vector<std::uint8_t> bytes(data, data + size);
  vq::XorWithArchiveKey(bytes.data(), bytes.size(), 0, key);
  std::string error;
  auto archive = vq::CArchive::OpenMemory(std::move(bytes), key, &error);
  if (!archive) return 0;
  std::vector<std::uint8_t> out;
  for (const vq::archiveListing& item : archive->List()) {
    if (item.directory) continue;
    vq::archiveEntry entry;
    if (archive->FindPath(item.path, entry)) archive->ReadEntry(entry, out);
    archive->FindPath("../" + item.path, entry);
    archive->ReadEntry(item.entry, out);
  }
  return 0;
}
