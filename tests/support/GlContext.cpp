/*
 * Opens the X display, creates a GLX pbuffer and a context, and makes the context current on the
 * constructing thread. A step that fails leaves its reason in error_ and ends the constructor
 * early, so an object can exist with only some of its handles. ReleaseCurrent and MakeCurrent
 * detach and reattach the context between those two points of its life.
 */
#include "GlContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace hxtest {

// Handles stay null or zero until obtained, which is how the destructor knows what there is to
// free.
struct GlContext::Impl {
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;
};

GlContext::GlContext(int width, int height) : impl_(new Impl), width_(width), height_(height) {
    // An X server without -noreset starts over whenever its last client goes,
    // and refuses connections meanwhile: with tests starting and ending in
    // parallel, a refusal is usually momentary, so try again for a while.
    for (int attempt = 0; attempt < 100 && !impl_->display; ++attempt) {
        impl_->display = XOpenDisplay(nullptr);
        // With 100 attempts, the sleeps add up to about two seconds before giving up.
        if (!impl_->display) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!impl_->display) {
        error_ = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                              GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, False, None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(impl_->display, DefaultScreen(impl_->display), attributes, &count);
    if (!configs || count == 0) {
        // An empty list can still be an allocated array, which has to be freed.
        if (configs) XFree(configs);
        error_ = "no GLX pbuffer configuration";
        return;
    }
    // XFree releases only the array, so the chosen handle is copied out first and stays usable.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    impl_->pbuffer = glXCreatePbuffer(impl_->display, config, pbufferAttributes);
    impl_->context = glXCreateNewContext(impl_->display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!impl_->pbuffer || !impl_->context) {
        error_ = "cannot create a GLX pbuffer and context";
        return;
    }
    if (!glXMakeContextCurrent(impl_->display, impl_->pbuffer, impl_->pbuffer, impl_->context))
        error_ = "cannot make the GLX context current";
}

void GlContext::ReleaseCurrent() {
    if (impl_->display) glXMakeContextCurrent(impl_->display, None, None, nullptr);
}

// Returns false when construction got no display or context; error_ is not updated here.
bool GlContext::MakeCurrent() {
    return impl_->display && impl_->context &&
           glXMakeContextCurrent(impl_->display, impl_->pbuffer, impl_->pbuffer, impl_->context);
}

GlContext::~GlContext() {
    if (impl_->display) {
        // GLX puts off destroying a context while it is current, so it is detached first. The
        // display closes last because the other calls need it.
        glXMakeContextCurrent(impl_->display, None, None, nullptr);
        if (impl_->context) glXDestroyContext(impl_->display, impl_->context);
        if (impl_->pbuffer) glXDestroyPbuffer(impl_->display, impl_->pbuffer);
        XCloseDisplay(impl_->display);
    }
    delete impl_;
}

}  // namespace hxtest
