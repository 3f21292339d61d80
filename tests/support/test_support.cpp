/*
 * Shared test helpers: TempDir gives each object its own empty directory under the system temp
 * directory and deletes it with the object, and WriteFile writes a fixture, making its parent
 * directories. StartHeadlessPlatform restarts the platform on the headless backend with fresh
 * devices, and StartOnDemoContent adds a sine table, seeded randomness and a data root on a game
 * directory.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "core/sintable.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vq::test {

TempDir::TempDir() {
  // The process id keeps concurrent test programs apart, and the counter keeps one process's
  // directories apart.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("vq-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << "could not write fixture " << path;
}

void StartHeadlessPlatform() {
  // Ends any platform an earlier test started before the devices are reset and the platform starts
  // again.
  PlatformEnd();
  platform::HeadlessDevices() = platform::HeadlessDeviceState{};
  SetBackendKind(BackendKind::Headless);
  ASSERT_EQ(PlatformInit(), 0);
}

bool StartOnDemoContent(const std::string& game, std::uint32_t seed) {
  // Returns false without starting anything when the game's content is absent, so callers can
  // skip.
  if (!std::filesystem::exists(std::filesystem::path(game) / "data" / "define" / "obj_common.txt")) return false;
  StartHeadlessPlatform();
  BuildSinTable();
  SRand(seed);
  SetDataRoot(game);
  return true;
}

}  // namespace vq::test
