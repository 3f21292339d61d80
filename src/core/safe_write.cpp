#include "core/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>

#include "platform/log.h"

namespace vq {
namespace {

bool MayAccess(const std::string& path, int accessMode, mode_t anyOfBits) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Root passes faccessat whatever the bits say; the bits decide for root as they would
  // for execute permission (any one of owner, group and other is enough).
  return ::faccessat(AT_FDCWD, path.c_str(), accessMode, AT_EACCESS) == 0 && (st.st_mode & anyOfBits) != 0;
}

// Files whose last write failed: a failure is logged once per file until a write succeeds,
// so a file written every frame does not flood the log.
std::set<std::string>& FailedPaths() {
  static std::set<std::string> paths;
  return paths;
}

// Newly failed files not yet shown to the player (oldest first; at most one entry per file).
std::deque<std::string>& UnshownFailures() {
  static std::deque<std::string> paths;
  return paths;
}

void ReportFailure(const std::string& path, const std::string& why) {
  if (!FailedPaths().insert(path).second) return;
  LogWarning("%s: %s", path.c_str(), why.c_str());
  std::deque<std::string>& unshown = UnshownFailures();
  if (std::find(unshown.begin(), unshown.end(), path) == unshown.end()) unshown.push_back(path);
}

// Makes the rename itself durable: the folder's entry is flushed as the file's data was.
void SyncFolder(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = std::filesystem::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool TakeWriteFailure(std::string& path) {
  std::deque<std::string>& unshown = UnshownFailures();
  if (unshown.empty()) return false;
  path = std::move(unshown.front());
  unshown.pop_front();
  return true;
}

void RemoveStaleTemporary(const std::string& path) {
  const std::string temp = path + ".tmp";
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::unlink(temp.c_str()) == 0) LogInfo("%s: removed, left by an interrupted write", temp.c_str());
}

bool MayReadFile(const std::string& path) { return MayAccess(path, R_OK, S_IRUSR | S_IRGRP | S_IROTH); }
bool MayWriteFile(const std::string& path) { return MayAccess(path, W_OK, S_IWUSR | S_IWGRP | S_IWOTH); }

bool WriteFileReplacing(const std::string& path, std::string_view bytes) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    ReportFailure(path, "a folder has the file's name; nothing is written");
    return false;
  }
  if (exists && !MayWriteFile(path)) {
    ReportFailure(path, "the file is not writable; left unchanged");
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ReportFailure(path, std::string("cannot write (") + std::strerror(errno) + ")");
    return false;
  }
  std::size_t done = 0;
  bool ok = !exists || ::fchmod(fd, old.st_mode & 07777) == 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ReportFailure(path, std::string("cannot write (") + std::strerror(errno) + ")");
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(path);
  FailedPaths().erase(path);
  return true;
}

}  // namespace vq
