// hxhost play on Windows: its offscreen picture and rendered audio are Linux's
// (GLX or EGL, and hxhost's own OpenAL entry points) and are not built here.
#include <cstdio>

#include "Options.h"

namespace hxhost {

int RunPlay(const PlayOptions&) {
    std::fputs("hxhost: play is not available in this Windows build; check is\n", stderr);
    return 2;
}

}  // namespace hxhost
