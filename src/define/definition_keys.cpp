/*
 * Gives the game and the checker one rule for matching an unknown key to a known one, plus the
 * shared message texts. SuggestKey measures candidates with EditDistance, an
 * optimal-string-alignment distance; before comparing, it puts the key's own number in place of
 * the '#' of a numbered family. KeyShape folds digit runs into '#' so keys of one family group
 * together. A process-wide switch decides whether loaders log shape problems themselves.
 */
#include "define/definition_keys.h"

#include <algorithm>

namespace vq {
namespace {

bool& ShapeLogging() {
  static bool on = true;
  return on;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows: two swapped neighbours ("mvoe" for "move") count as one edit.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A transposition looks back to row i-2. With a = "mvoe" and b = "move", at i = j = 3 this
      // gives before[1] + 1 = 1, so the total comes out as 1 instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // After the two swaps, before holds row i-1 and last holds row i, ready for i+1. The old
    // before buffer is reused as row.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string KeyShape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (IsDigit(c)) {
      // A whole run of digits becomes one '#': "anim_12_3" gives "anim_#_#".
      if (out.empty() || out.back() != '#') out += '#';
    } else {
      out += c;
    }
  }
  return out;
}

std::string SuggestKey(std::string_view key, const std::vector<std::string>& known, std::size_t* distance) {
  // The number written in the key stands for "#" of a family.
  std::string number;
  // Only the first digit run counts: for "seq_2_10" the number is "2".
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (!IsDigit(key[i])) continue;
    std::size_t j = i;
    while (j < key.size() && IsDigit(key[j])) ++j;
    number = std::string(key.substr(i, j - i));
    break;
  }
  if (number.empty()) number = "0";
  std::string best;
  // The start is one past the allowed edits, so d < bestDistance accepts at most max(2, size/3). A
  // 13-byte key allows 4. The strict < keeps the first of equally close candidates.
  std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 3) + 1;
  for (const std::string& k : known) {
    std::string candidate = k;
    const std::size_t hash = candidate.find('#');
    // Only the first '#' of a known key is replaced.
    if (hash != std::string::npos) candidate.replace(hash, 1, number);
    const std::size_t d = EditDistance(key, candidate);
    if (d < bestDistance) bestDistance = d, best = std::move(candidate);
  }
  // The distance is 0 both for no suggestion and for an exact match; the returned string tells
  // them apart.
  if (distance) *distance = best.empty() ? 0 : bestDistance;
  return best;
}

std::string UnknownKeyText(const std::string& suggestion) {
  return "unknown key; it is never read" + (suggestion.empty() ? std::string() : " (did you mean " + suggestion + "?)");
}

const char* const kNotAnEntryText =
    "not a \"key = value\" line (a tab, or no \"=\"): it is never read; start remarks with \";\"";

const char* const kSectionNeverReadText = "section is never read";

std::string HeaderProblemKey(const CDefineFile::headerProblem& p) {
  return p.duplicate ? "[" + p.name + "]" : "[" + p.name;
}

std::string HeaderProblemText(const CDefineFile::headerProblem& p) {
  if (p.duplicate) return "duplicate section: a later [" + p.name + "] hides this one";
  return "malformed section header: no \"]\" on this line";
}

void SetDefinitionShapeLogging(bool on) { ShapeLogging() = on; }
bool DefinitionShapeLogging() { return ShapeLogging(); }

}  // namespace vq
