/*
 * Loads the macros listed in scmlist.txt into a process-wide registry and plays them on pictures.
 * Each listed .scm file is read sequence by sequence into a Macro, with tenths, percents and
 * degrees converted and large integers bounded. The finished registry is then moved in whole.
 * StartMacroSequence primes a picture one step behind a sequence's start values. StepMacroPicture,
 * called once per frame, accumulates motion, rotation, scale and blend value and fires the end
 * action when the countdown goes negative, which may start another sequence.
 */
#include "define/macro.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/random.h"

namespace vq {
namespace {

// names maps a macro name to its index in macros. A later line with the same name takes the name
// over, and the earlier macro stays in macros but can no longer be found by name.
struct MacroRegistry {
  std::vector<std::unique_ptr<Macro>> macros;
  std::unordered_map<std::string, int> names;
};

MacroRegistry& Registry() {
  static MacroRegistry registry;
  return registry;
}

// Degrees to radians in the two single-precision steps content angles always use.
float DegreesToRadians(float degrees) { return degrees * -3.1415927f * -0.0055555557f; }

// Builds the matrix from scaleX, scaleY and angle only; translation and z stay zero, so it maps
// offsets from the pivot. Example: angle 0 with scale 2 by 1 maps (1, 1) to (2, 1).
void ComputeTransform(macroPicture& picture) {
  // Row-vector convention: p' = p * S * R, so the picture is scaled, then rotated.
  const float c = std::cos(picture.angle), s = std::sin(picture.angle);
  glm::mat4 m(0.0f);
  // glm is column-major: m[column][row].
  m[0][0] = picture.scaleX * c;
  m[1][0] = -picture.scaleY * s;
  m[0][1] = picture.scaleX * s;
  m[1][1] = picture.scaleY * c;
  m[3][3] = 1.0f;
  picture.transform = m;
}

// An integer field bounded to +-kMaxMacroValue, with a warning naming file, section and key.
int Bounded(const CDefineFile& file, const std::string& section, const char* key, const std::string& field) {
  const int value = ParseInt(field);
  if (value <= kMaxMacroValue && value >= -kMaxMacroValue) return value;
  // Past the bound, the value is clamped to the limit of its sign: 20000000 becomes 16777216 and a
  // warning is given.
  const int bounded = value > 0 ? kMaxMacroValue : -kMaxMacroValue;
  ReportContentProblem(file.Place(section, key), problemSeverity::Warning, placeJoin::Colons,
                       "%d is past the limit of %d; %d is used", value, kMaxMacroValue, bounded);
  return bounded;
}

void ReadSequence(const CDefineFile& file, Macro& macro, int s) {
  const std::string section = "seq_" + std::to_string(s);
  // seq_frame holds duration, end action and jump target in that order; only the duration is
  // bounded.
  const auto frame = SplitFields(file.GetValue(section, "seq_frame"), 3);
  macro.frameLine[s] = file.LineOf(section, "seq_frame");
  macro.duration[s] = Bounded(file, section, "seq_frame", frame[0]);
  macro.endAction[s] = ParseInt(frame[1]);
  macro.jumpTarget[s] = ParseInt(frame[2]);
  const auto move = SplitFields(file.GetValue(section, "move_xy"), 2);
  // Move and gravity are written in tenths of a pixel: "15" is 1.5 pixels per frame.
  macro.moveX[s] = ParseFloat(move[0]) * 0.1f;
  macro.moveY[s] = ParseFloat(move[1]) * 0.1f;
  const auto gravity = SplitFields(file.GetValue(section, "gravity_xy"), 2);
  macro.gravityX[s] = ParseFloat(gravity[0]) * 0.1f;
  macro.gravityY[s] = ParseFloat(gravity[1]) * 0.1f;
  const std::string_view random = file.GetValue(section, "move_xy_random");
  // An absent or empty move_xy_random turns random motion off and leaves the four bounds at zero.
  macro.randomMove[s] = !random.empty();
  if (macro.randomMove[s]) {
    const auto range = SplitFields(random, 4);
    macro.randomXMin[s] = Bounded(file, section, "move_xy_random", range[0]);
    macro.randomXMax[s] = Bounded(file, section, "move_xy_random", range[1]);
    macro.randomYMin[s] = Bounded(file, section, "move_xy_random", range[2]);
    macro.randomYMax[s] = Bounded(file, section, "move_xy_random", range[3]);
  }
  const auto rotation = SplitFields(file.GetValue(section, "rotation_z"), 2);
  // Degrees in the file become radians: 90 gives about 1.5708.
  macro.rotStart[s] = DegreesToRadians(ParseFloat(rotation[0]));
  macro.rotStep[s] = DegreesToRadians(ParseFloat(rotation[1]));
  const auto scaleX = SplitFields(file.GetValue(section, "scale_x"), 2);
  // Scales are written as percents: "100" gives 1.0.
  macro.scaleXStart[s] = ParseFloat(scaleX[0]) * 0.01f;
  macro.scaleXStep[s] = ParseFloat(scaleX[1]) * 0.01f;
  const auto scaleY = SplitFields(file.GetValue(section, "scale_y"), 2);
  macro.scaleYStart[s] = ParseFloat(scaleY[0]) * 0.01f;
  macro.scaleYStep[s] = ParseFloat(scaleY[1]) * 0.01f;
  macro.scaleActive[s] =
      macro.scaleXStart[s] != 0 || macro.scaleXStep[s] != 0 || macro.scaleYStart[s] != 0 || macro.scaleYStep[s] != 0;
  macro.effectEnable[s] = file.GetInt(section, "ieffect_enable");
  // Blend mode, start and step are read only when ieffect_enable is nonzero. Otherwise they stay
  // zero and StepMacroPicture leaves effectValue alone.
  if (macro.effectEnable[s] != 0) {
    const auto effect = SplitFields(file.GetValue(section, "ieffect"), 3);
    macro.effectBlend[s] = MapEffectBlend(ParseInt(effect[0]));
    macro.effectStart[s] = Bounded(file, section, "ieffect", effect[1]);
    macro.effectStep[s] = Bounded(file, section, "ieffect", effect[2]);
  }
}

// `listLine` is the line of data\define\scmlist.txt that names the macro.
void ReadMacro(const std::string& stem, Macro& macro, const contentPlace& listLine) {
  const std::string path = "data\\macro\\" + stem + ".scm";
  macro.path = path;
  // A negative size counts as a missing file. The macro keeps seqTotal 0 but is still registered
  // by LoadMacros.
  if (FileRead_size(path.c_str()) < 0) {
    ReportContentProblem(listLine, problemSeverity::Warning, placeJoin::Colons,
                         "no macro file \"%s\"; macro %s has no sequences", path.c_str(), macro.name.c_str());
    return;
  }
  CDefineFile file;
  file.Open(path);
  macro.seqTotal = file.GetInt("setting", "seq_total");
  macro.fulcrum = file.GetInt("setting", "fulcrum");
  // A count out of range is clamped rather than refused: 60 reads 50 sequences, and -3 reads none.
  if (macro.seqTotal > kMaxMacroSequences || macro.seqTotal < 0) {
    ReportContentProblem(file.Place("setting", "seq_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d is outside 0..%d; %d sequences are read", macro.seqTotal, kMaxMacroSequences,
                         std::clamp(macro.seqTotal, 0, kMaxMacroSequences));
    macro.seqTotal = std::clamp(macro.seqTotal, 0, kMaxMacroSequences);
  }
  for (int s = 0; s < macro.seqTotal; ++s) ReadSequence(file, macro, s);
}

}  // namespace

void LoadMacros() {
  const char* const listPath = "data\\define\\scmlist.txt";
  std::vector<std::string> lines;
  // If the list cannot be read, the previous registry stays as it was.
  if (!ReadLineList(listPath, lines)) return;
  // The new registry is filled locally and moved in at the end. The move destroys the old macros,
  // so pointers from an earlier FindMacro no longer point at live Macros.
  MacroRegistry registry;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines from index kMaxMacros on are dropped, with one warning at the first of them.
    if (static_cast<int>(i) >= kMaxMacros) {
      ReportContentProblem({listPath, static_cast<int>(i + 1)}, problemSeverity::Warning, placeJoin::Colons,
                           "only %d macros are read; this line and later ones are ignored", kMaxMacros);
      break;
    }
    const std::string& line = lines[i];
    auto macro = std::make_unique<Macro>();
    macro->name = line.substr(0, line.find(','));
    const contentPlace listLine{listPath, static_cast<int>(i + 1)};
    // An empty line still yields an entry, named "" and with no sequences, so macro indices keep
    // matching list lines.
    if (line.empty()) {
      ReportContentProblem(listLine, problemSeverity::Warning, "the line is empty and names no macro");
    } else {
      ReadMacro(line, *macro, listLine);
    }
    // i equals the macro's position in macros, because every line read is pushed, so names can
    // index macros directly.
    registry.names[macro->name] = static_cast<int>(i);
    registry.macros.push_back(std::move(macro));
  }
  Registry() = std::move(registry);
}

std::size_t MacroCount() { return Registry().macros.size(); }

const Macro* FindMacro(const std::string& name) {
  const MacroRegistry& registry = Registry();
  const auto found = registry.names.find(name);
  return found == registry.names.end() ? nullptr : registry.macros[found->second].get();
}

void StartMacroSequence(int mode, macroPicture& picture, const Macro* macro, int s) {
  // s must index the macro's arrays (0..kMaxMacroSequences - 1). A null macro skips this check and
  // only detaches below.
  if (macro && (s < 0 || s >= kMaxMacroSequences)) {
    LogWarning("macro %s: sequence %d does not exist; the picture keeps its motion", macro->name.c_str(), s);
    return;
  }
  // A picture that had no macro has no motion to keep, so any mode becomes a full start.
  if (!picture.macro && macro) mode = 0;
  picture.macro = macro;
  if (!macro) return;
  picture.seq = s;
  if (mode == 0) {
    picture.gravityVelocityX = picture.gravityVelocityY = 0;
    picture.scaleX = picture.scaleY = 1;
    // The start sits one step back because StepMacroPicture adds rotStep before anything else, so
    // the first step lands on rotStart exactly. For example, start 10 degrees with step 2 is
    // primed at 8.
    picture.angle = macro->rotStart[s] - macro->rotStep[s];
    // The blend value is not set back, so the first step with the effect enabled already gives
    // effectStart + effectStep.
    picture.effectValue = macro->effectStart[s];
    if (macro->scaleActive[s]) {
      picture.scaleX = macro->scaleXStart[s] - macro->scaleXStep[s];
      picture.scaleY = macro->scaleYStart[s] - macro->scaleYStep[s];
      ComputeTransform(picture);
    }
  } else if (mode == 4) {
    picture.angle = macro->rotStart[s] - macro->rotStep[s];
  }
  // Random velocity is redrawn on every start, in any mode, and then stays fixed for the sequence.
  // Min 5 and max 15 give (GetRand(10) + 5) x 0.1 pixels per frame.
  if (macro->randomMove[s]) {
    // x is drawn before y.
    picture.randomVelocityX =
        static_cast<float>(GetRand(macro->randomXMax[s] - macro->randomXMin[s]) + macro->randomXMin[s]) * 0.1f;
    picture.randomVelocityY =
        static_cast<float>(GetRand(macro->randomYMax[s] - macro->randomYMin[s]) + macro->randomYMin[s]) * 0.1f;
  } else {
    picture.randomVelocityX = picture.randomVelocityY = 0;
  }
  // The end action fires once the countdown drops below 0: duration 2 fires on the third step.
  picture.countdown = macro->duration[s];
}

void StepMacroPicture(macroPicture& picture) {
  if (!picture.active || !picture.macro) return;
  const Macro& macro = *picture.macro;
  const int s = picture.seq;
  // The bounded step keeps this sum inside int before the clamp to 0..255.
  if (macro.effectEnable[s] != 0) picture.effectValue = std::clamp(picture.effectValue + macro.effectStep[s], 0, 255);
  picture.gravityVelocityX += macro.gravityX[s];
  picture.gravityVelocityY += macro.gravityY[s];
  // Float addition is not associative, so regrouping these sums can shift positions in the last
  // bits.
  picture.x = ((macro.moveX[s] + picture.gravityVelocityX) + picture.randomVelocityX) + picture.x;
  picture.y = ((macro.moveY[s] + picture.gravityVelocityY) + picture.randomVelocityY) + picture.y;
  picture.angle += macro.rotStep[s];
  if (macro.scaleActive[s]) {
    picture.scaleX += macro.scaleXStep[s];
    picture.scaleY += macro.scaleYStep[s];
    ComputeTransform(picture);
  }
  picture.countdown -= 1;
  // A countdown of 0 after the decrement still plays this sequence; only -1 and below reach the
  // end action.
  if (picture.countdown >= 0) return;
  const int action = macro.endAction[s];
  if (action == kMacroNext || action == kMacroJump) {
    const int target = action == kMacroNext ? s + 1 : macro.jumpTarget[s];
    // A target outside the arrays warns only on the first overdue step (countdown -1). The
    // countdown keeps falling, so later frames pass both branches silently while the picture keeps
    // moving.
    if (target >= 0 && target < kMaxMacroSequences) {
      // Next and Jump do a full start of the target, so gravity velocity, scale and angle restart
      // with it.
      StartMacroSequence(0, picture, &macro, target);
    } else if (picture.countdown == -1) {
      // Refused like an unknown action: the sequence keeps moving the picture.
      ReportContentProblem({macro.path, macro.frameLine[s], "seq_" + std::to_string(s), "seq_frame"},
                           problemSeverity::Warning, placeJoin::Colons,
                           "macro %s: sequence %d leads to sequence %d, which does not exist", macro.name.c_str(), s,
                           target);
    }
    return;
  }
  switch (action) {
    case kMacroRepeat:
      // Repeat only resets the countdown; gravity velocity, angle, scale and blend value carry on
      // into the next pass.
      picture.countdown = macro.duration[s];
      break;
    case kMacroEnd:
      if (picture.active) {
        // Ending frees the image and clears active, so later calls return at the top; the macro
        // pointer stays attached.
        DeleteGraph(picture.image);
        picture.image = -1;
        picture.active = false;
      }
      break;
    // Any other action does nothing. The countdown keeps falling and the sequence moves the
    // picture every frame.
    default:
      break;
  }
}

void TransformMacroPoint(const macroPicture& picture, float px, float py, float& outX, float& outY) {
  // With w = 1 and zero translation, the result is the scaled and rotated offset; z and w are not
  // used.
  const glm::vec4 p = picture.transform * glm::vec4(px, py, 0.0f, 1.0f);
  outX = p.x;
  outY = p.y;
}

}  // namespace vq
