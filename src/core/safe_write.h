#pragma once
// Replacing a file so that a crash part-way leaves the old file whole: the bytes go to a
// temporary file beside it, which is flushed to disk and renamed over the old one.
#include <string>
#include <string_view>

namespace vq {

struct replaceOptions {
  // The temporary file is FILE.tmp-<process>-<n>, a name nobody else uses, instead of
  // FILE.tmp: for a path the user chose, where FILE.tmp may be a file of theirs.
  bool uniqueTemporary = false;
  // A symbolic link at the path is refused instead of being replaced by the file.
  bool refuseSymlink = false;
};

// False (logged) when the file could not be written; the old file is then unchanged.
// Creates missing parent folders. Only a regular file is replaced: a folder, device, FIFO
// or socket with the file's name is left alone (a symbolic link to a regular file is
// replaced by the file unless the options refuse it). An existing file that may not be
// written (see MayWriteFile) is left as it is: a rename would replace it whatever its own
// permissions. The new file keeps the permission bits of the one it replaces.
// The temporary file is created exclusively and never through a symbolic link. FILE.tmp
// left by an interrupted write (a regular file) is removed first; anything else with that
// name (a folder, a link) fails the write.
// After the rename the folder is synced too, so the new name survives a power cut. A failure
// is logged once per file until a write of that file succeeds again.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, const replaceOptions& options = {});

// What kind of file a mode names, for messages: "a folder", "a FIFO", "a device" and so on.
const char* DescribeFileKind(unsigned mode);

// The next file whose write has newly failed (the path given to WriteFileReplacing), for
// the on-screen notice; false when none is waiting. Each failure is handed out once: a file
// that keeps failing is not handed out again until a write of it has succeeded.
bool TakeWriteFailure(std::string& path);

// Removes path + ".tmp" when a write was interrupted before its rename (start-up).
void RemoveStaleTemporary(const std::string& path);

// Whether this process may read / write the existing file at path: the kernel's check for
// the effective user, and at least one read / write bit in the file's mode, so that a file
// made read-only (or unreadable) stays so for root as well. False when the file is missing.
bool MayReadFile(const std::string& path);
bool MayWriteFile(const std::string& path);

}  // namespace vq
