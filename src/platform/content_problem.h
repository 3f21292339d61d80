#pragma once
// Problems with content files that a load finds (a picture, sound or model missing or
// unreadable), said once and at the content line that asked for the file.
//
// A loader that reads a file name from content names itself for the loads it makes:
//   CContentRequester asking(file.Path() + ":" + std::to_string(line) + ": [setting] model");
//   MV1LoadModel(...);   // "data\map\mp01001.srm:5: [setting] model: model "..." not found"
// Each problem is logged once per requester: a map entered again, a scenario run again or
// a scene built again does not repeat it. Without a requester the bare text is said once.
#include <string>

namespace vq {

class CContentRequester {
 public:
  explicit CContentRequester(std::string where);
  ~CContentRequester();
  CContentRequester(const CContentRequester&) = delete;
  CContentRequester& operator=(const CContentRequester&) = delete;

 private:
  std::string previous_;
};

// The innermost living requester ("" when none).
const std::string& CurrentContentRequester();

// A warning "requester: text" (or "text"), once per requester and text.
void LogContentProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Forgets what was said, so the next load says it again (a content reload, a new check).
void ForgetContentProblems();

}  // namespace vq
