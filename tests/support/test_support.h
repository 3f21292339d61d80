#pragma once
// Helpers shared by the tests: temporary folders and small fixture files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vq::test {

// A fresh folder under the system's temporary directory, removed with its contents
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `content` byte for byte, creating the parent folders.
void WriteFile(const std::filesystem::path& path, std::string_view content);

// Starts the headless platform with a clean draw record, virtual clock and input.
void StartHeadlessPlatform();

// Play set-up on the assembled demo game in folder `game`: starts the headless platform,
// builds the sine table, seeds the random generator and makes `game` the data root.
// Returns false (and does nothing) when the demo content has not been assembled there;
// the caller skips its test then.
bool StartOnDemoContent(const std::string& game, std::uint32_t seed);

}  // namespace vq::test
