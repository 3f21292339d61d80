/*
 * Routes each content problem either to the one installed sink or, when none is set, to the log as
 * an error or a warning line. The place a loader works from is a single shared static: each
 * CContentRequester swaps its place in and gives the earlier one back when it dies, so requesters
 * must be scoped and nested. The once-only reports remember the whole rendered line, so the same
 * text at two places is said twice, while the same place and text is said once until
 * ForgetContentProblems clears the memory.
 */
#include "platform/content_problem.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_set>

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vq {
namespace {

contentPlace& Current() {
  static contentPlace current;
  return current;
}

// Keyed by the rendered line; the subject is not part of that line, so it plays no part in telling
// problems apart.
std::unordered_set<std::string>& Said() {
  static std::unordered_set<std::string> said;
  return said;
}

ContentProblemSink& Sink() {
  static ContentProblemSink sink;
  return sink;
}

void Log(const contentProblem& problem) {
  const std::string line = ContentProblemLine(problem);
  if (problem.severity == problemSeverity::Error) {
    LogError("%s", line.c_str());
  } else {
    LogWarning("%s", line.c_str());
  }
}

}  // namespace

std::string ContentProblemLine(const contentProblem& p) {
  std::string s = p.at.file;
  if (p.at.line != kLineNotSaid) s += ":" + std::to_string(p.at.line);
  // The joint is left out when nothing comes before, so a problem with no place is its bare text.
  auto add = [&s](const std::string& part, const char* joint) {
    if (!s.empty()) s += joint;
    s += part;
  };
  const bool fileThenSection = p.join == placeJoin::FileThenSection || p.join == placeJoin::FileThenSectionKeyThenText;
  const bool keyThenText = p.join == placeJoin::KeyThenText || p.join == placeJoin::FileThenSectionKeyThenText;
  if (!p.at.section.empty()) add("[" + p.at.section + "]", fileThenSection ? " " : ": ");
  if (!p.at.key.empty()) add(p.at.key, p.at.section.empty() ? ": " : " ");
  add(p.text, keyThenText ? " " : ": ");
  return s;
}

void SetContentProblemSink(ContentProblemSink sink) { Sink() = std::move(sink); }

// A sink replaces the log entirely; nothing is logged while one is set.
void ReportContentProblem(const contentProblem& problem) {
  if (Sink()) {
    Sink()(problem);
  } else {
    Log(problem);
  }
}

void ReportContentProblem(const contentPlace& at, problemSeverity severity, std::string text, placeJoin join) {
  ReportContentProblem(contentProblem{at, severity, std::move(text), {}, join});
}

void ReportContentProblem(const contentPlace& at, problemSeverity severity, placeJoin join, const char* format, ...) {
  char buffer[1536];
  va_list args;
  va_start(args, format);
  // The text is cut to 1535 characters.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ReportContentProblem(contentProblem{at, severity, buffer, {}, join});
}

// With a sink, the sink gets the record and the backend shows the box; the log gets nothing.
void ShowContentProblem(const std::string& caption, const contentProblem& problem) {
  if (!Sink()) {
    ShowMessageBox(caption, ContentProblemLine(problem));  // logs "caption: line" as an error
    return;
  }
  Sink()(problem);
  platform::Backend().ShowMessage(caption, ContentProblemLine(problem));
}

CContentRequester::CContentRequester(contentPlace where) : previous_(std::move(Current())) {
  Current() = std::move(where);
}

CContentRequester::~CContentRequester() { Current() = std::move(previous_); }

const contentPlace& CurrentContentRequester() { return Current(); }

void ReportContentProblemOnce(const contentProblem& problem) {
  // insert reports false when the same line was already said.
  if (!Said().insert(ContentProblemLine(problem)).second) return;
  ReportContentProblem(problem);
}

void LogContentProblem(const std::string& subject, const char* format, ...) {
  char buffer[1536];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The text is placed at the current requester.
  contentProblem problem{Current(), problemSeverity::Warning, buffer, subject, placeJoin::Colons};
  // The requester names the place: the file is no longer what the problem is placed by.
  if (!problem.at.file.empty()) problem.subject.clear();
  ReportContentProblemOnce(problem);
}

void ForgetContentProblems() { Said().clear(); }

}  // namespace vq
