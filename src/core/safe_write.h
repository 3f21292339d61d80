#pragma once
// Replacing a file so that a crash part-way leaves the old file whole: the bytes go to a
// temporary file beside it, which is flushed to disk and renamed over the old one.
#include <string>
#include <string_view>

namespace vq {

// False (logged) when the file could not be written; the old file is then unchanged.
// Creates missing parent folders.
bool WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace vq
