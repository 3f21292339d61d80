#include "platform/content_problem.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_set>

#include "platform/log.h"

namespace vq {
namespace {

std::string& Current() {
  static std::string current;
  return current;
}

std::unordered_set<std::string>& Said() {
  static std::unordered_set<std::string> said;
  return said;
}

}  // namespace

CContentRequester::CContentRequester(std::string where) : previous_(std::move(Current())) {
  Current() = std::move(where);
}

CContentRequester::~CContentRequester() { Current() = std::move(previous_); }

const std::string& CurrentContentRequester() { return Current(); }

void LogContentProblem(const char* format, ...) {
  char buffer[1536];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const std::string line = Current().empty() ? std::string(buffer) : Current() + ": " + buffer;
  if (!Said().insert(line).second) return;
  LogWarning("%s", line.c_str());
}

void ForgetContentProblems() { Said().clear(); }

}  // namespace vq
