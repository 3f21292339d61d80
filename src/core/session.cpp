#include "core/session.h"

namespace vq {

playSession session;

}  // namespace vq
