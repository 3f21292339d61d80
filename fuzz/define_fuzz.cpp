// Definition reader and number parsers on arbitrary text. The first line of the input
// names "section,key" pairs to look up; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "define/define_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string queries = input.substr(0, lineEnd);
  vq::CDefineFile file;
  file.SetText(lineEnd == std::string::npos ? input : input.substr(lineEnd + 1));
  const std::vector<std::string> fields = vq::SplitFields(queries, 8);
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string value = file.GetString(fields[i], fields[i + 1]);
    volatile int n = file.GetInt(fields[i], fields[i + 1]);
    volatile float f = vq::ParseFloat(value);
    (void)n;
    (void)f;
    (void)vq::SplitFields(value, 12);
  }
  volatile int n = vq::ParseInt(input.c_str());
  volatile float f = vq::ParseFloat(input.c_str());
  (void)n;
  (void)f;
  return 0;
}
