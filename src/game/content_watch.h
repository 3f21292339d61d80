#pragma once
// Hot reload for content authors (--watch): the plain data folder is polled for changed
// files at every map change (F5 in a stage asks for one at once), and what changed is
// loaded again: object definitions with their texture, animation and sound lists, the
// BGM list, the sprite macros and the camera types. Maps and scripts are read when they
// are next used anyway. Each file taken is logged ("reloaded ...", an info line).
//
// A changed text file is checked before it is taken: a malformed or duplicate section
// header, an empty line of a line list or an unknown script command is an error. A file
// with errors is logged with file and line, and the game keeps reading the last good text
// of that file (held in memory) until the file is mended.
//
// The folder is polled only when asked, through modification times and sizes: nothing
// runs in the background. Game code never reads the wall clock; the file times are only
// compared with each other.
#include <string>
#include <vector>

namespace vq {

// Starts watching `GetDataRoot()`/data: takes the snapshot changes are measured against
// (the times and sizes of every file, the text of every text file). Off stops watching
// and drops every last-good text held.
void EnableContentWatch(bool on);
bool ContentWatchEnabled();

struct contentReload {
  std::vector<std::string> reloaded;  // content paths taken ("data\object\en_bat.srb")
  std::vector<std::string> refused;   // content paths with errors; their last good text stays
};

// Polls the folder and loads again what changed. Call it where nothing refers to objects,
// scenario pictures or the registries' entries: at a map change, after the old objects and
// scenario are gone and before the next map is built. Does nothing when not watching.
contentReload ReloadChangedContent();

// The errors of a content text file: "path:line: problem", empty when it may be taken.
std::vector<std::string> CheckContentText(const std::string& contentPath, const std::string& text);

}  // namespace vq
