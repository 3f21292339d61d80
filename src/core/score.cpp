#include "core/score.h"

namespace vq {

int currentScore = 0;
int stageStartScore = 0;

}  // namespace vq
