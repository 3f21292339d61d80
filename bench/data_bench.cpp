// Figures for the data formats: definition lookups against a std::regex implementation of
// the same rules, decompression against memcpy (synthetic data, the real content files
// and their text files), archive reads against plain reads, and packing over several
// rounds against gzip -6 (the whole content, its text files on their own, and a generated
// definition-text corpus of about 5 MB).
//   data_bench [FOLDER]   FOLDER to pack (default: the demo content, else generated files)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <unordered_map>

#include "bench_support.h"
#include "support/definition_text.h"
#include "archive/rc4.h"
#include "archive/archive_compress.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "define/define_file.h"
#include "platform/file.h"

namespace {

namespace fs = std::filesystem;

// Rates are measured in CPU time of this process (see bench_support.h).
struct cpuClock {
  using time_point = double;
  // Clock::now() therefore returns process CPU seconds as a plain double, so every `start` below
  // is a number and every rate in this file is per CPU second.
  static double now() { return vq::bench::CpuSeconds(); }
};
using Clock = cpuClock;
// CPU seconds elapsed since a value taken from Clock::now(); each timing loop calls it once in its
// condition and again for the rate, so the divisor is slightly larger than the time the loop
// actually ran.
double Seconds(double since) { return cpuClock::now() - since; }
// User plus system CPU time of the child processes this process has waited for; the gzip
// pipeline's cost is the difference between two calls around popen and pclose, because pclose
// waits for the shell.
double ChildSeconds() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// The same lookup rules written with std::regex. Each pattern is compiled once (the key
// patterns on their first lookup and kept), so the baseline times matching, not compiling.
class RegexDefineFile {
 public:
  // Scans for "[name]" headers at the start of the text or after a newline, carriage return or
  // form feed, and records each section body as an offset and a length running to the next
  // header's '[' or to the end of the text; a repeated section name keeps only its last body.
  explicit RegexDefineFile(std::string text) : text_(std::move(text)) {
    const std::regex header(R"((?:^|[\n\r\f])\[([^\]]+)\])");
    std::string pendingName;
    std::size_t pendingStart = 0;
    bool pending = false;
    for (auto it = std::sregex_iterator(text_.begin(), text_.end(), header); it != std::sregex_iterator(); ++it) {
      // Group 1 starts just after '[', so subtracting 1 gives the bracket itself and skips the
      // newline the whole match may begin with.
      const std::size_t bracket = it->position(1) - 1;
      if (pending) sections_[pendingName] = {pendingStart, bracket - pendingStart};
      pendingName = (*it)[1].str();
      // Adding 2 steps over both brackets: for "[motion_0]" at offset 0 the body starts at 0 + 8 +
      // 2 = 10, just after ']'.
      pendingStart = bracket + pendingName.size() + 2;
      pending = true;
    }
    if (pending) sections_[pendingName] = {pendingStart, text_.size() - pendingStart};
  }
  // Returns the text after "key =" up to the end of that line, taken from the first line in the
  // section that matches; it returns empty when the section or the key is absent.
  std::string GetString(const std::string& section, const std::string& key) const {
    auto it = sections_.find(section);
    if (it == sections_.end()) return {};
    // The body is copied on every lookup, so this copy is part of what the baseline's rate
    // measures.
    const std::string body = text_.substr(it->second.first, it->second.second);
    auto pattern = keyPatterns_.find(key);
    if (pattern == keyPatterns_.end()) {
      // Escapes regex metacharacters so the key matches literally; "\$&" puts a backslash before
      // the whole match, so "a.b" becomes "a\.b".
      static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
      pattern = keyPatterns_
                    .emplace(key, std::regex("(?:^|[\\n\\r\\f])" + std::regex_replace(key, special, R"(\$&)") +
                                             " *= *([^\\r\\n]+)"))
                    .first;
    }
    std::smatch m;
    if (!std::regex_search(body, m, pattern->second)) return {};
    return m[1].str();
  }

 private:
  std::string text_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> sections_;
  // Mutable so that const GetString can cache patterns; they are keyed by key alone because a
  // pattern does not depend on its section.
  mutable std::unordered_map<std::string, std::regex> keyPatterns_;
};

// Builds sections × keys CRLF lines; for example, section 2 with key 3 gives "cell_3 =
// 21,2,tex_3,0.5".
std::string MakeDefinitionText(int sections, int keys) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += "[motion_" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < keys; ++k) {
      text += "cell_" + std::to_string(k) + " = " + std::to_string(k * 7) + "," + std::to_string(s) + ",tex_" +
              std::to_string(k % 13) + ",0.5\r\n";
    }
  }
  return text;
}

void BenchDefinitionLookups() {
  const int sections = 50, keys = 60;
  const std::string text = MakeDefinitionText(sections, keys);
  vq::CDefineFile file;
  file.SetText(text);
  RegexDefineFile regexFile(text);
  std::mt19937 rng(1);
  std::vector<std::pair<std::string, std::string>> queries;
  // Both implementations answer these same 2000 (section, key) pairs, and the fixed seed repeats
  // the list on every run.
  for (int i = 0; i < 2000; ++i) {
    queries.emplace_back("motion_" + std::to_string(rng() % sections), "cell_" + std::to_string(rng() % keys));
  }
  // Lookup result sizes are summed into check so that the results are consumed.
  std::size_t check = 0;
  auto start = Clock::now();
  int rounds = 0;
  // Runs whole passes of the 2000 queries until 0.5 CPU seconds have passed; for example, 40
  // passes in 0.5 s give 80000 / 0.5 = 160000 lookups/s.
  do {
    for (const auto& q : queries) check += file.GetString(q.first, q.second).size();
    ++rounds;
  } while (Seconds(start) < 0.5);
  const double ours = rounds * queries.size() / Seconds(start);
  // Compile every key pattern before timing.
  for (int k = 0; k < keys; ++k) regexFile.GetString("motion_0", "cell_" + std::to_string(k));
  start = Clock::now();
  std::size_t regexCheck = 0;
  int regexLookups = 0;
  // Counts single lookups and cycles through the queries by modulo, with a floor of 50 lookups, so
  // the slower regex side still gets a count even when 0.5 s passes quickly.
  do {
    regexCheck +=
        regexFile.GetString(queries[regexLookups % queries.size()].first, queries[regexLookups % queries.size()].second)
            .size();
    ++regexLookups;
  } while (Seconds(start) < 0.5 || regexLookups < 50);
  const double regex = regexLookups / Seconds(start);
  // Both implementations agree on every query.
  int disagreements = 0;
  // The agreement check runs after both timings and is not measured.
  for (const auto& q : queries)
    disagreements += file.GetString(q.first, q.second) != regexFile.GetString(q.first, q.second);
  std::printf(
      "definition lookups (%d sections x %d keys, %zu bytes): %.0f/s hand scan, %.0f/s std::regex "
      "(patterns compiled once), ratio %.1fx%s\n",
      sections, keys, text.size(), ours, regex, ours / regex, disagreements ? " (RESULTS DIFFER)" : "");
  (void)check;
}

// Definition-like text lines, and after about one line in eight a 64-byte run of values 0 to 3;
// the final resize cuts the last line or run so the result is exactly `size` bytes.
std::vector<std::uint8_t> MixedData(std::size_t size) {
  std::vector<std::uint8_t> data;
  std::mt19937 rng(5);
  while (data.size() < size) {
    std::string line = "object_" + std::to_string(rng() % 300) + " = " + std::to_string(rng() % 1000) + ",spawn\r\n";
    data.insert(data.end(), line.begin(), line.end());
    if (rng() % 8 == 0) {
      for (int i = 0; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(rng() % 4));  // picture-like runs
    }
  }
  data.resize(size);
  return data;
}

// Every file under `folder` whose extension is in `extensions` (all files when empty),
// concatenated in path order.
std::vector<std::uint8_t> Corpus(const fs::path& folder, const std::vector<std::string>& extensions) {
  std::vector<fs::path> paths;
  // A missing folder yields empty data, which BenchDecompression reports as "no data".
  if (fs::is_directory(folder)) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      // extension() includes the dot, which is the form the kTextExtensions entries use.
      const std::string ext = e.path().extension().string();
      if (extensions.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
        paths.push_back(e.path());
    }
  }
  // Sorting fixes the concatenation order, so the packed size does not depend on the order of
  // directory iteration.
  std::sort(paths.begin(), paths.end());
  std::vector<std::uint8_t> data;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    data.insert(data.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return data;
}

const std::vector<std::string> kTextExtensions = {".txt", ".srb", ".srm", ".sce", ".scm", ".prs", ".txa"};

// MB here is 1e6 bytes; for example, 16 << 20 = 16777216 bytes copied 100 times in 0.5 s gives
// about 3355 MB/s.
double MemcpyRate(std::size_t size) {
  std::vector<std::uint8_t> from(size, 1), to(size);
  const auto start = Clock::now();
  int rounds = 0;
  do {
    std::memcpy(to.data(), from.data(), size);
    ++rounds;
  } while (Seconds(start) < 0.5);
  return rounds * (size / 1e6) / Seconds(start);
}

void BenchDecompression(const char* name, const std::vector<std::uint8_t>& input, double memcpyRate) {
  if (input.empty()) {
    std::printf("decompression, %s: no data\n", name);
    return;
  }
  // Compression happens once, before the clock starts; only decompression is timed.
  const std::vector<std::uint8_t> packed = vq::CompressArchiveData(input.data(), input.size());
  std::vector<std::uint8_t> out;
  const auto start = Clock::now();
  int rounds = 0;
  do {
    vq::DecompressArchiveData(packed.data(), packed.size(), input.size(), out);
    ++rounds;
  } while (Seconds(start) < 1.0 || rounds < 3);
  // The rate counts output bytes, so it is comparable with memcpy's rate.
  const double decompress = rounds * (input.size() / 1e6) / Seconds(start);
  std::printf("decompression, %s (%.1f MB): %.0f MB/s output (packed to %.1f%% of size), ratio to memcpy %.3f%s\n",
              name, input.size() / 1e6, decompress, 100.0 * packed.size() / input.size(), decompress / memcpyRate,
              out == input ? "" : " (OUTPUT DIFFERS)");
}

void BenchArchiveReads() {
  const fs::path root = fs::temp_directory_path() / ("vq-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "plain");
  // 4 << 20 = 4194304 bytes, written once as the plain file and packed into both archives.
  const std::vector<std::uint8_t> data = MixedData(4 << 20);
  {
    std::ofstream out(root / "plain/file.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  // The reader is given the same key string further down (SetArchiveKeyString), so the writer and
  // the reader share one key.
  const vq::ArchiveKey key = vq::MakeArchiveKey(vq::MakeArchiveKeyString().c_str());
  for (bool compress : {false, true}) {
    vq::archiveWriteOptions options;
    options.key = key;
    options.compress = compress;
    std::string error;
    std::vector<std::uint8_t> bytes;
    vq::BuildArchive({{"file.bin", data, false}}, options, bytes, &error);
    std::ofstream out(root / (compress ? "packed.dat" : "stored.dat"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  vq::SetDataRoot(root.string());
  vq::SetArchiveExtension("dat");  // the game's extension, as start-up sets it
  vq::SetArchiveKeyString(vq::MakeArchiveKeyString().c_str());
  auto rate = [&](const char* path) {
    std::vector<std::uint8_t> out;
    auto start = Clock::now();
    int rounds = 0;
    do {
      // A failed read or a wrong size ends the measurement and returns -1, which prints as a
      // negative rate.
      if (!vq::ReadContentFile(path, out) || out.size() != data.size()) return -1.0;
      ++rounds;
    } while (Seconds(start) < 0.7);
    return rounds * (data.size() / 1e6) / Seconds(start);
  };
  // The three paths differ only in their first part: "plain" is the folder, while "stored" and
  // "packed" are the names the two archives were written under, so the ratios compare only the
  // form of storage.
  const double plain = rate("plain\\file.bin");
  const double stored = rate("stored\\file.bin");
  const double packed = rate("packed\\file.bin");
  std::printf(
      "reading a 4 MB file: plain %.0f MB/s, archive stored %.0f MB/s (%.2fx), archive compressed %.0f MB/s "
      "(%.2fx)\n",
      plain, stored, stored / plain, packed, packed / plain);
  // The data root is reset before the folder it pointed at is removed.
  vq::SetDataRoot(".");
  fs::remove_all(root);
}

// Figures of one packing benchmark; zero when it could not run.
struct packFigures {
  double bestRate = 0;    // MB/s of input, best round
  double medianRate = 0;  // MB/s of input, median round
  double sizeRatio = 0;   // archive size / tar | gzip -6 size
};

// Packs `folder` over several rounds (best and median time) and compares the archive
// with tar | gzip -6 of the same folder.
packFigures BenchPack(const fs::path& folder, const std::string& label) {
  // Total input bytes form the basis of both the MB/s figures and the archive percentage.
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) total += e.file_size();
  }
  // Every round overwrites the same archive path; the last round's file supplies archiveSize.
  const fs::path archive = fs::temp_directory_path() / ("vq-bench-" + std::to_string(::getpid()) + ".dat");
  vq::archiveWriteOptions options;
  options.key = vq::MakeArchiveKey(vq::MakeArchiveKeyString().c_str());
  constexpr int kRounds = 5;
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    vq::archiveWriteStats stats;
    std::string error;
    const auto start = Clock::now();
    // A failure returns all-zero figures, which ReportPackGoals treats as not measured.
    if (!vq::PackFolder(folder.string(), archive.string(), options, &error, &stats)) {
      std::printf("pack failed: %s\n", error.c_str());
      return {};
    }
    seconds.push_back(Seconds(start));
  }
  // After sorting, front() is the best round and [kRounds / 2] = [2] is the median of five.
  std::sort(seconds.begin(), seconds.end());
  const auto archiveSize = fs::file_size(archive);
  fs::remove(archive);

  // gzip runs once, and its compressed size is read from wc's byte count.
  const std::string gzipCommand = "tar cf - -C '" + folder.string() + "' . | gzip -6 | wc -c";
  const double childStart = ChildSeconds();
  std::FILE* pipe = ::popen(gzipCommand.c_str(), "r");
  unsigned long long gzipSize = 0;
  if (pipe) {
    // If no number is read, gzipSize stays 0 and the size ratio is reported as 0.
    if (std::fscanf(pipe, "%llu", &gzipSize) != 1) gzipSize = 0;
    ::pclose(pipe);
  }
  const double gzipSeconds = ChildSeconds() - childStart;  // tar, gzip and wc together
  const double mb = total / 1e6;
  std::printf(
      "pack %s: %.1f MB, %d rounds: best %.3f s = %.0f MB/s, median %.3f s = %.0f MB/s; archive %llu bytes "
      "(%.1f%%); tar | gzip -6: %llu bytes in %.2f s CPU = %.0f MB/s; speed ratio pack/gzip %.2f, size ratio "
      "archive/gzip %.2f\n",
      label.c_str(), mb, kRounds, seconds.front(), mb / seconds.front(), seconds[kRounds / 2],
      mb / seconds[kRounds / 2], static_cast<unsigned long long>(archiveSize), 100.0 * archiveSize / total, gzipSize,
      gzipSeconds, mb / gzipSeconds, (mb / seconds[kRounds / 2]) / (mb / gzipSeconds),
      gzipSize ? double(archiveSize) / gzipSize : 0.0);
  // Only best rate, median rate and size ratio are returned; the pack/gzip speed ratio is printed
  // and not returned.
  return {mb / seconds.front(), mb / seconds[kRounds / 2], gzipSize ? double(archiveSize) / gzipSize : 0.0};
}

// The goals for packing text: at least 30 MB/s (median round) and at most 1.5 times the
// size of tar | gzip -6, on the generated definition text.
void ReportPackGoals(const packFigures& text, const packFigures& contentText) {
  // The rate goal in MB/s of input, judged on the median round.
  constexpr double kRateGoal = 30.0;
  // The size goal, as a maximum ratio of archive size to tar | gzip -6 size.
  constexpr double kSizeGoal = 1.5;
  // Zero figures come from a failed BenchPack or a missing gzip size.
  if (text.medianRate <= 0 || text.sizeRatio <= 0) {
    std::printf("goals: not measured (packing the generated text failed or gzip gave no size)\n");
    return;
  }
  std::printf("goal pack speed on text >= %.0f MB/s: %s (median %.0f MB/s, best %.0f MB/s)\n", kRateGoal,
              text.medianRate >= kRateGoal ? "MET" : "NOT MET", text.medianRate, text.bestRate);
  std::printf("goal archive size on text <= %.2fx gzip -6: %s (%.3fx)\n", kSizeGoal,
              text.sizeRatio <= kSizeGoal ? "MET" : "NOT MET", text.sizeRatio);
  if (text.sizeRatio > kSizeGoal) {
    std::printf(
        "  why: the archive's codes are whole bytes without entropy coding, so every literal digit costs 8 bits "
        "where gzip's Huffman codes spend about 3.5; the ratio that stands is %.3fx\n",
        text.sizeRatio);
  }
  // contentText stays zero when there is no content folder, so this note is then skipped.
  if (contentText.sizeRatio > kSizeGoal) {
    std::printf(
        "  note: the content's own text files pack to %.2fx gzip -6: they are small files, each compressed on its "
        "own with a file-table entry, while tar | gzip matches across all of them; the goal is measured on the "
        "generated text\n",
        contentText.sizeRatio);
  }
}

// The text files of the content, copied to a folder of their own.
fs::path TextFolder(const fs::path& content) {
  // Files are copied into one flat folder.
  const fs::path folder = fs::temp_directory_path() / ("vq-bench-text-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  int n = 0;
  if (fs::is_directory(content)) {
    for (const auto& e : fs::recursive_directory_iterator(content)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (std::find(kTextExtensions.begin(), kTextExtensions.end(), ext) == kTextExtensions.end()) continue;
      // The counter prefix keeps same-named files from different subfolders apart; copy_file would
      // otherwise fail when a second copy reaches an existing name.
      fs::copy_file(e.path(), folder / (std::to_string(n++) + "_" + e.path().filename().string()));
    }
  }
  return folder;
}

// A text corpus large enough for a rate: 48 definition files of about 100 KB each, with
// varied numbers and names as in real object and map definitions (the demo's own text
// files total about 0.1 MB, where fixed costs decide the rate).
fs::path GeneratedTextFolder() {
  const fs::path folder = fs::temp_directory_path() / ("vq-bench-gentext-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::mt19937 rng(11);
  for (int f = 0; f < 48; ++f) {
    // One generator feeds all 48 files, so each file differs from the others while the whole set
    // repeats from run to run.
    const std::string text = vq::test::DefinitionText(rng, 100000);
    std::ofstream(folder / ("def" + std::to_string(f) + ".srb"), std::ios::binary) << text;
  }
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument, the folder is taken from the VQ_DEMO_CONTENT path.
  const fs::path content = argc > 1 ? fs::path(argv[1]) : fs::path(VQ_DEMO_CONTENT);
  BenchDefinitionLookups();
  // 16 << 20 bytes, the same size as the synthetic decompression input.
  const double memcpyRate = MemcpyRate(16 << 20);
  std::printf("memcpy: %.0f MB/s (the unit of the decompression ratios)\n", memcpyRate);
  BenchDecompression("synthetic mixed data", MixedData(16 << 20), memcpyRate);
  BenchDecompression("all content files", Corpus(content, {}), memcpyRate);
  BenchDecompression("content text files", Corpus(content, kTextExtensions), memcpyRate);
  BenchArchiveReads();
  // contentText is filled only when the content folder exists.
  packFigures contentText;
  if (fs::is_directory(content)) {
    // The figures for the whole content are only printed; the goals use the text folders.
    BenchPack(content, content.string());
    const fs::path text = TextFolder(content);
    contentText = BenchPack(text, "text files of the content");
    fs::remove_all(text);
  } else {
    std::printf("pack: no content folder %s\n", content.string().c_str());
  }
  const fs::path generated = GeneratedTextFolder();
  const packFigures generatedText = BenchPack(generated, "generated definition text");
  fs::remove_all(generated);
  // The goals are judged on the generated text, and the content's text figures only add a note.
  ReportPackGoals(generatedText, contentText);
  return 0;
}
