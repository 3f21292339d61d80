// vqarc: packs a folder into a keyed archive, unpacks one, lists one (vqarc --help).
// The key defaults to the game's start-up key, so the game reads what this writes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/rc4.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"

namespace {

// The usage text holds no percent sign, so it can be pasted both into kHelp and into the fprintf
// format string in Usage without being read as a conversion.
#define VQARC_USAGE                                                        \
  "usage: vqarc pack DIR ARCHIVE [--version N] [--store] [--key STRING]\n" \
  "       vqarc unpack ARCHIVE DIR [--key STRING]\n"                       \
  "       vqarc list ARCHIVE [--key STRING]\n"                             \
  "       vqarc --help\n"

const char kHelp[] = VQARC_USAGE
    "\n"
    "Packs, unpacks and lists the keyed data archives the game reads (data.dat beside the game\n"
    "holds what would otherwise be the folder data/).\n"
    "\n"
    "commands:\n"
    "  pack DIR ARCHIVE    pack every file and empty folder under DIR into ARCHIVE; the\n"
    "                      archive is written to ARCHIVE.tmp and renamed when complete\n"
    "  unpack ARCHIVE DIR  extract every entry of ARCHIVE into DIR (created when missing)\n"
    "  list ARCHIVE        print the format version, code page and every entry with its\n"
    "                      size and stored size in bytes\n"
    "\n"
    "options:\n"
    "  --version N         archive format version 1 to 4 written by pack (default 4, the\n"
    "                      newest, which also records the code page of the names);\n"
    "                      version 1 cannot compress, so its entries are stored\n"
    "  --store             pack without compression (entries stored as they are)\n"
    "  --key STRING        the key text the archive is enciphered with (default: the\n"
    "                      game's own key, so the game reads what vqarc writes)\n"
    "  --help, -h          show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a wrong command line.\n";

// Prints the problem and the short usage to stderr and returns 2, the wrong-command-line status,
// so callers can write `return Usage(...)` straight from main.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "vqarc: %s\n" VQARC_USAGE "(vqarc --help explains every command and option)\n", problem.c_str());
  return 2;
}

}  // namespace

// Every argument is scanned before any command runs, so options may come before, between or after
// the positional words; the first bad option ends the run, so "vqarc --bogus --help" exits with 2
// instead of showing help.
int main(int argc, char** argv) {
  std::vector<std::string> positional;
  int version = vq::kArchiveMaxVersion;
  bool compress = true;
  std::string key = vq::MakeArchiveKeyString();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      if (i + 1 >= argc) return Usage("--version needs a number");
      char* end = nullptr;
      // The argument is consumed here whether or not it turns out valid, so a bad value is never
      // mistaken for a positional word.
      version = static_cast<int>(std::strtol(argv[++i], &end, 10));
      // An empty text, trailing characters or an out-of-range value is refused: "4x" leaves `end`
      // at 'x', and "0" is below 1.
      if (*argv[i] == '\0' || *end != '\0' || version < 1 || version > vq::kArchiveMaxVersion) {
        return Usage("--version must be 1 to " + std::to_string(vq::kArchiveMaxVersion) + ", not \"" + argv[i] + "\"");
      }
    } else if (arg == "--store") {
      compress = false;
    } else if (arg == "--key") {
      if (i + 1 >= argc) return Usage("--key needs a key text");
      key = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option \"" + arg + "\"");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return Usage("no command given");
  const std::string& command = positional[0];
  // The key is built once from the final key text and serves every command, so unpack and list
  // need the same --key that pack used.
  const vq::ArchiveKey archiveKey = vq::MakeArchiveKey(key.c_str());
  std::string error;

  // Both the command and its argument count must match; a known command with the wrong count falls
  // through to the check further down.
  if (command == "pack" && positional.size() == 3) {
    vq::archiveWriteOptions options;
    options.version = version;
    options.key = archiveKey;
    options.compress = compress;
    vq::archiveWriteStats stats;
    const auto start = std::chrono::steady_clock::now();
    // On failure only the error text is printed; the stats are reported only after a complete
    // pack.
    if (!vq::PackFolder(positional[1], positional[2], options, &error, &stats)) {
      std::fprintf(stderr, "vqarc: %s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu files, %llu bytes -> %llu bytes of data (%.1f%%) in %.2f s\n",
                static_cast<unsigned long long>(stats.files), static_cast<unsigned long long>(stats.inputBytes),
                static_cast<unsigned long long>(stats.storedBytes),
                stats.inputBytes ? 100.0 * stats.storedBytes / stats.inputBytes : 100.0, seconds);
    return 0;
  }
  if ((command == "unpack" && positional.size() == 3) || (command == "list" && positional.size() == 2)) {
    // Unpack and list share this single opening of the archive, and both report an open failure
    // with exit status 1.
    auto archive = vq::CArchive::OpenFile(positional[1], archiveKey, &error);
    if (!archive) {
      std::fprintf(stderr, "vqarc: %s: %s\n", positional[1].c_str(), error.c_str());
      return 1;
    }
    if (command == "unpack") {
      if (!vq::UnpackArchive(*archive, positional[2], &error)) {
        std::fprintf(stderr, "vqarc: %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    std::printf("version %d, code page %u\n%12s %12s  %s\n", archive->Version(), archive->CodePage(), "size", "stored",
                "name");
    for (const vq::archiveListing& item : archive->List()) {
      // Folder entries carry no sizes, so they print dashes and a trailing slash.
      if (item.directory) {
        std::printf("%12s %12s  %s/\n", "-", "-", item.path.c_str());
      } else {
        std::printf("%12llu %12llu  %s%s\n", static_cast<unsigned long long>(item.entry.size),
                    static_cast<unsigned long long>(item.entry.storedSize), item.path.c_str(),
                    item.entry.compressed ? "" : " (stored)");
      }
    }
    return 0;
  }
  // This separates a known command given the wrong number of words from an unknown command, so
  // each gets its own message.
  if (command == "pack" || command == "unpack" || command == "list") {
    return Usage("wrong number of arguments for " + command);
  }
  return Usage("unknown command \"" + command + "\"");
}
