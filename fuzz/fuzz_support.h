#pragma once
// Shared set-up of the fuzz targets: a headless platform started once, the log silenced,
// and a temporary data root the targets write their inputs into.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vq::fuzz {

inline const std::filesystem::path& DataRoot() {
  static const std::filesystem::path root = [] {
    char pattern[] = "/tmp/vq-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    SetLogSink([](LogLevel, const std::string&) {});
    SetBackendKind(BackendKind::Headless);
    if (PlatformInit() != 0) std::abort();
    SetDataRoot(made);
    return std::filesystem::path(made);
  }();
  return root;
}

// Writes bytes to a file under the data root (folders made as needed).
inline void WriteDataFile(const std::string& relative, std::string_view bytes) {
  const std::filesystem::path path = DataRoot() / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void RemoveDataFile(const std::string& relative) {
  std::error_code ignored;
  std::filesystem::remove_all(DataRoot() / relative, ignored);
}

}  // namespace vq::fuzz
