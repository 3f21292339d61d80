#pragma once
// Writing keyed archives (the archive tool and the tests use it).
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_key.h"

namespace vq {

struct archiveInputFile {
  std::string path;  // inside the archive, components separated by '/'
  std::vector<std::uint8_t> data;
  bool directory = false;  // an (empty) folder; folders of files need no entry of their own
};

struct archiveWriteOptions {
  int version = kArchiveMaxVersion;                  // 0..4; compression needs 2 or later
  std::uint32_t codePage = kArchiveDefaultCodePage;  // stored from version 4
  ArchiveKey key{};
  bool compress = true;  // each file compressed when that makes it smaller
};

struct archiveWriteStats {
  std::uint64_t files = 0;
  std::uint64_t inputBytes = 0;
  std::uint64_t storedBytes = 0;  // file data as stored
};

// Builds a whole archive in memory. Directories come from the paths. False (with error)
// for an empty, absolute or ".." path, two files with one name (ignoring ASCII case),
// a name that is both a file and a folder, or an archive past 4 GiB.
bool BuildArchive(const std::vector<archiveInputFile>& files, const archiveWriteOptions& options,
                  std::vector<std::uint8_t>& out, std::string* error, archiveWriteStats* stats = nullptr);

// Packs every regular file below folder (symbolic links are not followed) into archivePath.
bool PackFolder(const std::string& folder, const std::string& archivePath, const archiveWriteOptions& options,
                std::string* error, archiveWriteStats* stats = nullptr);

class CArchive;
// Writes every file of the archive below folder. Names that are empty, ".", "..", or hold
// a separator are refused, so nothing is written outside the folder. The files go into a
// temporary folder first, renamed to folder only when every entry was extracted; folder must
// not exist or be empty, and is left untouched on failure.
bool UnpackArchive(const CArchive& archive, const std::string& folder, std::string* error);

}  // namespace vq
