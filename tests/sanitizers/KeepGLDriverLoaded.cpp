// Linked into every test program of the sanitizer build. Mesa unloads its
// software rasteriser when the last GL context goes, and a leak report made
// after that can no longer name the module its frames came from, so the
// suppression for the driver's own never-freed state would not match. Loading
// the driver once with RTLD_NODELETE keeps it mapped until exit; GLX later
// opens the same file and gets this handle.
#include <dlfcn.h>

namespace {

// HX_GL_DRIVER_PATH: the driver of the architecture being built (multiarch folder).
const char* const kDriverPaths[] = {HX_GL_DRIVER_PATH, "/usr/lib/dri/swrast_dri.so"};

[[gnu::constructor]] void KeepGLDriverLoaded() {
    for (const char* path : kDriverPaths)
        if (dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return;
}

}  // namespace
