#pragma once
// Internal to the file layer: where a content path is found (plain file or archive entry).
#include <memory>
#include <string>

#include "archive/archive_reader.h"

namespace vq {

struct ContentLocation {
  bool inArchive = false;
  std::string plainPath;  // file-system path when !inArchive (may not exist)
  std::shared_ptr<CArchive> archive;
  archiveEntry entry;
};

// Maps a content path to an archive entry or a plain file. False when the path is refused
// (absolute, or leaving the data root) or names a file missing from a matched archive;
// logMissing logs the missing-name message for the latter.
bool LocateContentFile(const char* path, ContentLocation& out, bool logMissing);

// Forgets opened archives and cached folder listings (data root or key changed).
void ResetArchiveLookup();

}  // namespace vq
