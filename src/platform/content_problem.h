#pragma once
// Problems with content files, reported as records: the file, line, section and key a problem
// is about, its severity and its text. Every record goes to one sink. The log is the sink by
// default and writes each record as one line that names its place:
//   "data\map\mp01001.srm:5: [setting] playbgm: volume 900 is outside 0..255; clamped"
// vqlint puts its own sink in place and reads the same records the log would have written.
//
// A loader that reads a file name from content names itself for the loads it makes, and the
// problems of those loads (a picture, sound or model missing or unreadable) are said at it:
//   CContentRequester asking(file.At("setting", "model"));
//   MV1LoadModel(...);   // "data\map\mp01001.srm:5: [setting] model: model "..." not found"
// Such a problem is said once per requester: a map entered again, a scenario run again or a
// scene built again does not repeat it. Without a requester it is said once, with no place.
#include <functional>
#include <string>
#include <utility>

namespace vq {

// A line a message does not say (section and key, when given, still find it).
inline constexpr int kLineNotSaid = -1;

// Where in the content a problem is. The parts a message does not say stay empty.
struct contentPlace {
  contentPlace() = default;
  contentPlace(std::string file, int line = kLineNotSaid, std::string section = {}, std::string key = {})
      : file(std::move(file)), line(line), section(std::move(section)), key(std::move(key)) {}

  std::string file;  // content path as the engine names it ("data\\map\\mp01001.srm"); "" when none
  // 1-based. 0 is said as it is: the entry is not in the file (nor its section).
  int line = kLineNotSaid;
  std::string section;  // without brackets
  std::string key;      // key, script command or list entry
};

enum class problemSeverity { Error, Warning };

// How the log line joins the place and the text, as each loader has always written it.
enum class placeJoin {
  Colons,                      // "file:line: [section] key: text"
  KeyThenText,                 // "file:line: [section] key text": the text goes on from the key ("= 300 is ...")
  FileThenSection,             // "file [section] key: text"
  FileThenSectionKeyThenText,  // "file [section] key text"
};

struct contentProblem {
  contentProblem() = default;
  contentProblem(contentPlace at, problemSeverity severity, std::string text, std::string subject = {},
                 placeJoin join = placeJoin::Colons)
      : at(std::move(at)), severity(severity), text(std::move(text)), subject(std::move(subject)), join(join) {}

  contentPlace at;
  problemSeverity severity = problemSeverity::Warning;
  std::string text;
  // The content file the problem is about when no place is known ("data\\tex\\a.png" for an
  // image missing): the key that named that file is the place. Empty otherwise.
  std::string subject;
  placeJoin join = placeJoin::Colons;
};

// The line the log writes for a problem.
std::string ContentProblemLine(const contentProblem& problem);

// Replaces the log as the reader of problems (an empty function restores the log).
using ContentProblemSink = std::function<void(const contentProblem&)>;
void SetContentProblemSink(ContentProblemSink sink);

// Reports a problem every time it is found.
void ReportContentProblem(const contentProblem& problem);
void ReportContentProblem(const contentPlace& at, problemSeverity severity, std::string text,
                          placeJoin join = placeJoin::Colons);
void ReportContentProblem(const contentPlace& at, problemSeverity severity, placeJoin join, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Reports a problem with a message box (the caption heads the line the log writes).
void ShowContentProblem(const std::string& caption, const contentProblem& problem);

class CContentRequester {
 public:
  explicit CContentRequester(contentPlace where);
  ~CContentRequester();
  CContentRequester(const CContentRequester&) = delete;
  CContentRequester& operator=(const CContentRequester&) = delete;

 private:
  contentPlace previous_;
};

// The innermost living requester (an empty place when none).
const contentPlace& CurrentContentRequester();

// A warning at the current requester, once per requester and text. `subject` is the file the
// problem is about (see contentProblem::subject); it may be empty.
void LogContentProblem(const std::string& subject, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A problem reported once per place and text, whatever requester is current.
void ReportContentProblemOnce(const contentProblem& problem);

// Forgets what was said, so the next load says it again (a content reload, a new check).
void ForgetContentProblems();

}  // namespace vq
