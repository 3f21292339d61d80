// Small helpers the benchmark programs share.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"

namespace vq::bench {

// CPU time of this process, in seconds. The benchmarks measure rates in CPU time because the
// build machines are shared: wall time says more about the neighbours than about the code.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keeps a file's bytes (or its absence) and puts them back when it goes: benchmarks that play
// through the demo folder leave its save file as they found it.
class CFileKeeper {
 public:
  explicit CFileKeeper(std::filesystem::path path) : path_(std::move(path)), existed_(std::filesystem::exists(path_)) {
    if (existed_) {
      std::ifstream in(path_, std::ios::binary);
      bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  ~CFileKeeper() {
    if (existed_) {
      std::ofstream(path_, std::ios::binary) << bytes_;
    } else {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  CFileKeeper(const CFileKeeper&) = delete;
  CFileKeeper& operator=(const CFileKeeper&) = delete;

 private:
  std::filesystem::path path_;
  bool existed_;
  std::string bytes_;
};

// Runs the game with these arguments in this (forked child) process and ends the process
// with 0 when the game ended normally, 3 otherwise. Never returns.
[[noreturn]] inline void RunGameAndExit(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::_Exit(vq::RunGame(static_cast<int>(argv.size()), argv.data()) == 0 ? 0 : 3);
}

}  // namespace vq::bench
