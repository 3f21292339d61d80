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

const char* DescribeFileKind(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a regular file";
    case S_IFDIR:
      return "a folder";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    default:
      return "not a regular file";
  }
}

namespace {

// Creates the temporary file beside `path` exclusively (O_EXCL, never through a link).
// Returns the descriptor, or -1 with errno set and `why` filled.
int CreateTemporary(const std::string& path, bool unique, std::string& temp, std::string& why) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  if (unique) {
    // Taken names are skipped, whatever they are; nothing existing is opened.
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      const int fd = ::open(temp.c_str(), kFlags, 0644);
      if (fd >= 0 || errno != EEXIST) {
        if (fd < 0) why = std::string("cannot create \"") + temp + "\" (" + std::strerror(errno) + ")";
        return fd;
      }
    }
    why = "no free name for a temporary file beside it";
    errno = EEXIST;
    return -1;
  }
  temp = path + ".tmp";
  int fd = ::open(temp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    // A regular FILE.tmp is what an interrupted write leaves; it is removed (unlink takes
    // the name, never a link's target) and the file created afresh.
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(temp.c_str()) == 0) {
      fd = ::open(temp.c_str(), kFlags, 0644);
    } else if (::lstat(temp.c_str(), &st) == 0) {
      why = std::string("\"") + temp + "\" is " + DescribeFileKind(st.st_mode) + " in the way; nothing is written";
      errno = EEXIST;
      return -1;
    }
  }
  if (fd < 0) why = std::string("cannot write (") + std::strerror(errno) + ")";
  return fd;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, const replaceOptions& options) {
  struct stat link {};
  if (options.refuseSymlink && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    ReportFailure(path, "a symbolic link has the file's name; it is not replaced");
    return false;
  }
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    ReportFailure(path, "a folder has the file's name; nothing is written");
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    ReportFailure(path, std::string(DescribeFileKind(old.st_mode)) + " has the file's name; it is not replaced");
    return false;
  }
  if (exists && !MayWriteFile(path)) {
    ReportFailure(path, "the file is not writable; left unchanged");
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string temp, why;
  const int fd = CreateTemporary(path, options.uniqueTemporary, temp, why);
  if (fd < 0) {
    ReportFailure(path, why);
    return false;
  }
  std::size_t done = 0;
  bool ok = !exists || ::fchmod(fd, old.st_mode & 07777) == 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  const int savedErrno = errno;
  if (::close(fd) != 0) {
    ok = false;
  } else {
    errno = savedErrno;
  }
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
