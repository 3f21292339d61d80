/*
 * Returns control to the browser for one turn through a zero-millisecond Emscripten sleep.
 */
#include "platform/web/browser.h"

#include <emscripten.h>

namespace vq::platform::web {

void YieldToBrowser() { emscripten_sleep(0); }

}  // namespace vq::platform::web
