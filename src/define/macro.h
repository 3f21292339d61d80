#pragma once
// Sprite macros: small data-defined motion scripts for 2D pictures. A macro is a chain
// of sequences; each moves, rotates, scales and fades its picture for a number of frames
// and then goes on to the next sequence, repeats, jumps or ends the picture.
#include <glm/mat4x4.hpp>
#include <string>

namespace vq {

constexpr int kMaxMacros = 50;
constexpr int kMaxMacroSequences = 50;
// Bound of the integer values of a sequence (frames, tenths of a pixel, 0..255 steps): keeps
// differences and per-frame sums inside int.
constexpr int kMaxMacroValue = 1 << 24;

// End actions of a sequence.
enum : int { kMacroNext = 0, kMacroRepeat = 1, kMacroJump = 2, kMacroEnd = 9 };

struct Macro {
  std::string name;
  std::string path;                     // the .scm file, for messages
  int frameLine[kMaxMacroSequences]{};  // line of each sequence's seq_frame (or its header), for messages
  int fulcrum = 0;                      // pivot of the picture's transform: 0 top-left corner, otherwise its centre
  int seqTotal = 0;                     // 0..kMaxMacroSequences
  int duration[kMaxMacroSequences]{};   // frames; the end action fires after duration + 1 steps
  int endAction[kMaxMacroSequences]{};
  int jumpTarget[kMaxMacroSequences]{};
  float moveX[kMaxMacroSequences]{}, moveY[kMaxMacroSequences]{};        // pixels per frame
  float gravityX[kMaxMacroSequences]{}, gravityY[kMaxMacroSequences]{};  // pixels per frame per frame
  bool randomMove[kMaxMacroSequences]{};
  int randomXMin[kMaxMacroSequences]{}, randomXMax[kMaxMacroSequences]{};  // tenths of a pixel per frame
  int randomYMin[kMaxMacroSequences]{}, randomYMax[kMaxMacroSequences]{};
  float rotStart[kMaxMacroSequences]{}, rotStep[kMaxMacroSequences]{};  // radians
  bool scaleActive[kMaxMacroSequences]{};
  float scaleXStart[kMaxMacroSequences]{}, scaleXStep[kMaxMacroSequences]{};  // 1.0 = 100 %
  float scaleYStart[kMaxMacroSequences]{}, scaleYStep[kMaxMacroSequences]{};
  int effectEnable[kMaxMacroSequences]{};
  int effectBlend[kMaxMacroSequences]{};                                    // platform blend mode
  int effectStart[kMaxMacroSequences]{}, effectStep[kMaxMacroSequences]{};  // blend value 0..255
};

// The macro state of one picture (the scenario's picture slot holds one).
struct macroPicture {
  const Macro* macro = nullptr;
  bool active = false;
  int image = -1;
  int seq = 0;
  float x = 0, y = 0;
  int countdown = 0;
  float gravityVelocityX = 0, gravityVelocityY = 0;
  float randomVelocityX = 0, randomVelocityY = 0;
  float scaleX = 1, scaleY = 1;
  float angle = 0;  // radians
  // scale(scaleX, scaleY, 0), then the rotation about z by angle; maps a point of the
  // picture (relative to the pivot) to its offset on screen.
  glm::mat4 transform{1.0f};
  int effectValue = 0;
};

// Builds the registry from "data\define\scmlist.txt" and the ".scm" files it names.
void LoadMacros();
// Number of macros registered by the last LoadMacros.
std::size_t MacroCount();
// The macro registered under name, or nullptr. Pointers stay valid until the next LoadMacros.
const Macro* FindMacro(const std::string& name);

// Attaches macro to the picture and starts sequence s. Mode 0 is a full start, mode 4
// restarts only the angle, other modes keep the accumulated motion; a picture without a
// macro always gets a full start. A null macro detaches. A sequence number outside the
// macro's record is refused with a warning (the picture keeps what it had).
void StartMacroSequence(int mode, macroPicture& picture, const Macro* macro, int s);
// One frame of macro playback (only for an active picture with a macro).
void StepMacroPicture(macroPicture& picture);

// Where the transform puts the picture's point (px, py), relative to the pivot.
void TransformMacroPoint(const macroPicture& picture, float px, float py, float& outX, float& outY);

}  // namespace vq
