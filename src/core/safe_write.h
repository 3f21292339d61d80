#pragma once
// Replacing a file so that a crash part-way leaves the old file whole: the bytes go to a
// temporary file beside it, which is flushed to disk and renamed over the old one.
#include <string>
#include <string_view>

namespace vq {

// False (logged) when the file could not be written; the old file is then unchanged.
// Creates missing parent folders. An existing file that may not be written (see
// MayWriteFile) is left as it is: a rename would replace it whatever its own permissions.
// The new file keeps the permission bits of the one it replaces.
// After the rename the folder is synced too, so the new name survives a power cut. A failure
// is logged once per file until a write of that file succeeds again.
bool WriteFileReplacing(const std::string& path, std::string_view bytes);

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
