#pragma once
// What the game and vqlint both say about the shape of a definition file: a header that
// hides a section, a key the engine never reads and the key it probably meant, a number
// outside the range its loader accepts. One set of texts and one suggestion rule, so the
// game's load log and the checker name a problem the same way.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "define/define_file.h"

namespace vq {

// Edits from a to b: inserting, deleting or replacing a byte, or swapping two neighbours,
// each count 1.
std::size_t EditDistance(std::string_view a, std::string_view b);

// "callobject_12" -> "callobject_#": keys of one numbered family share one shape.
std::string KeyShape(std::string_view key);

// The known key closest to `key`, or "" when none is close enough to be a misspelling
// (at most max(2, length / 3) edits). A known key written with "#" (a numbered family,
// "callobject_#") is compared with the number of `key` in place of "#" ("0" when `key`
// has none). `distance` receives the edits of the suggestion.
std::string SuggestKey(std::string_view key, const std::vector<std::string>& known, std::size_t* distance = nullptr);

// An unknown key this close to a known one is taken for a misspelling.
constexpr std::size_t kMisspeltKeyDistance = 1;

// "unknown key; it is never read (did you mean anime_interval?)".
std::string UnknownKeyText(const std::string& suggestion);
// The text of a line that matches no key (a tab before "=", or no "=").
extern const char* const kNotAnEntryText;
// The text of a section no loader reads.
extern const char* const kSectionNeverReadText;
// The key part and the text of a header problem ("[motion_1", "malformed section header: ...").
std::string HeaderProblemKey(const CDefineFile::headerProblem& problem);
std::string HeaderProblemText(const CDefineFile::headerProblem& problem);

// Whether loaders log the shape problems above (headers, unknown keys) themselves. The
// content checker turns it off while it runs the loaders: it reports them with its own
// levels. On by default.
void SetDefinitionShapeLogging(bool on);
bool DefinitionShapeLogging();

}  // namespace vq
