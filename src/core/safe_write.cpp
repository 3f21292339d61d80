#include "core/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

}  // namespace

bool MayReadFile(const std::string& path) { return MayAccess(path, R_OK, S_IRUSR | S_IRGRP | S_IROTH); }
bool MayWriteFile(const std::string& path) { return MayAccess(path, W_OK, S_IWUSR | S_IWGRP | S_IWOTH); }

bool WriteFileReplacing(const std::string& path, std::string_view bytes) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !MayWriteFile(path)) {
    LogWarning("%s: the file is not writable; left unchanged", path.c_str());
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogWarning("%s: cannot write (%s)", path.c_str(), std::strerror(errno));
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
    LogWarning("%s: cannot write (%s)", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace vq
