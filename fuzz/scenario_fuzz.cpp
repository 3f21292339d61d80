// Scenario script reader on arbitrary bytes: lines, fields, command words, numbers,
// messages and file names, as the interpreter takes them in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "scenario/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vq::SetLogSink([](vq::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;
  vq::CScenarioScript script;
  script.SetText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.sce");
  vq::scenarioLine line;
  std::string lines[10];
  int guard = 0;
  while (script.ReadLine(line)) {
    if (++guard > 1 << 20) __builtin_trap();  // more lines than bytes: the reader loops
    if (line.written < 1 || line.written > vq::kScenarioFields) __builtin_trap();
    std::size_t bytes = 0;
    for (const std::string& field : line.fields) bytes += field.size();
    if (bytes > static_cast<std::size_t>(vq::kScenarioLineBytes) + 14) __builtin_trap();
    volatile auto command = vq::FindScenarioCommand(line.fields[0]);
    (void)command;
    for (int f = 1; f < vq::kScenarioFields; ++f) {
      volatile int n = vq::ScenarioIntField(script.Name(), line, f);
      volatile bool safe = vq::IsSafeScenarioFileName(line.fields[f]);
      (void)n;
      (void)safe;
    }
    const int count = vq::SplitMessageLines(line.fields[1], lines, 10);
    if (count < 1) __builtin_trap();
  }
  return 0;
}
