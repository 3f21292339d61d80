// An archive opened from a file by the content file layer, as the game opens data.dat:
// names looked up through it (plain, nested, escaping, differently cased), files read
// whole and line by line. The input is the decoded archive; it is keyed here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_key.h"
#include "fuzz_support.h"
#include "platform/file_archive_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    vq::fuzz::DataRoot();
    vq::SetArchiveExtension("dat");
    vq::SetArchiveKeyString("fuzz");
    return true;
  }();
  (void)once;
  std::vector<std::uint8_t> bytes(data, data + size);
  vq::XorWithArchiveKey(bytes.data(), bytes.size(), 0, vq::MakeArchiveKey("fuzz"));
  vq::fuzz::WriteDataFile("data.dat", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  vq::ResetArchiveLookup();
  std::vector<std::uint8_t> out;
  for (const char* path : {"data\\a.txt", "data\\dir\\sub\\b.bin", "data\\DIR\\SUB\\B.BIN", "data\\empty",
                           "data\\..\\data.dat", "data\\dir\\..\\a.txt", "data\\missing"}) {
    vq::FileRead_size(path);
    vq::ReadContentFile(path, out);
  }
  const int handle = vq::FileRead_open("data\\a.txt");
  if (handle > 0) {
    char line[64];
    for (int i = 0; i < 64 && !vq::FileRead_eof(handle); ++i) vq::FileRead_gets(line, sizeof line, handle);
    vq::FileRead_seek(handle, -5, SEEK_END);
    vq::FileRead_read(line, sizeof line, handle);
    vq::FileRead_close(handle);
  }
  return 0;
}
