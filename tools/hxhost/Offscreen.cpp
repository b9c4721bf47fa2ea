/*
 * Creates an OpenGL context that draws into an off-screen buffer, and copies the finished picture
 * out of it. The factory tries GLX on an X display first, then EGL without any display server, and
 * returns the first one that works, already current on the calling thread. Each backend owns its
 * display, buffer and context, and its destructor also cleans up after a Create that stopped
 * halfway. ReadPixels reads whatever context is current, so it has to run on that thread while
 * this one is still current.
 */
#include "Offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>

namespace hxhost {

std::vector<std::uint8_t> OffscreenContext::ReadPixels() const {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width_) * height_ * 4);
    glFinish();
    // Rows are packed without padding, which matches a buffer of exactly width * 4 bytes a row.
    // The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    std::vector<std::uint8_t> flipped(rows.size());
    // The rows are copied in reverse order: with a height of 3, output row 0 comes from GL row 2
    // and row 1 stays in the middle.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(flipped.data() + stride * y, rows.data() + stride * (height_ - 1 - y), stride);
    return flipped;
}

namespace {

class GlxContext final : public OffscreenContext {
public:
    ~GlxContext() override {
        // Without a display nothing else was made. Otherwise the context is released first and the
        // display closed last, because the other handles belong to it. Each handle is tested,
        // since Create may have failed between them.
        if (!display_) return;
        glXMakeContextCurrent(display_, None, None, nullptr);
        if (context_) glXDestroyContext(display_, context_);
        if (pbuffer_) glXDestroyPbuffer(display_, pbuffer_);
        XCloseDisplay(display_);
    }
    const char* Backend() const override { return "GLX"; }

    bool Create(int width, int height, std::string& error) {
        width_ = width;
        height_ = height;
        const char* name = std::getenv("DISPLAY");
        // An empty DISPLAY counts as unset, which skips the retries below and lets the factory go
        // on to EGL at once.
        if (!name || !*name) {
            error = "DISPLAY is not set";
            return false;
        }
        // A server that has just started over refuses for a moment.
        for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
            // Passing null makes Xlib read DISPLAY itself, so name serves only the messages. Fifty
            // tries with 20 ms after each failure give up after about a second.
            display_ = XOpenDisplay(nullptr);
            if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!display_) {
            error = std::string("cannot open X display ") + name;
            return false;
        }
        // Single-buffered and without alpha: a 32-bit pbuffer on a 24-bit
        // screen makes Mesa's software path fail with BadMatch on X.
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                  GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, False, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display_, DefaultScreen(display_), attributes, &count);
        if (!configs || count == 0) {
            // The array can be non-null with no entries, and it has to be freed in that case too.
            if (configs) XFree(configs);
            error = "no GLX configuration with a pbuffer";
            return false;
        }
        // The array holds only handles, so the chosen one remains valid after the array is freed.
        GLXFBConfig config = configs[0];
        XFree(configs);
        const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        pbuffer_ = glXCreatePbuffer(display_, config, size);
        context_ = glXCreateNewContext(display_, config, GLX_RGBA_TYPE, nullptr, True);
        // Whatever was created before a failure stays in the members for the destructor to
        // release. The pbuffer serves for both drawing and reading.
        if (!pbuffer_ || !context_ || !glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context_)) {
            error = "cannot make a GLX pbuffer context current";
            return false;
        }
        return true;
    }

private:
    Display* display_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

class EglContext final : public OffscreenContext {
public:
    ~EglContext() override {
        // Create sets the display back to this value when initialisation fails, so only an
        // initialised display is torn down here.
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglTerminate(display_);
    }
    const char* Backend() const override { return "EGL surfaceless"; }

    bool Create(int width, int height, std::string& error) {
        width_ = width;
        height_ = height;
        // This is an extension function, so its address is fetched at run time and may be missing.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            // Marks the display as unusable, so that the destructor does not make EGL calls on it.
            display_ = EGL_NO_DISPLAY;
            error = "cannot open Mesa's surfaceless EGL display";
            return false;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                     EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the test of count. The API has
        // to be bound before the context is created, because EGL otherwise makes an OpenGL ES
        // context.
        if (!eglChooseConfig(display_, attributes, &config, 1, &count) || count == 0 ||
            !eglBindAPI(EGL_OPENGL_API)) {
            error = "no EGL configuration for desktop OpenGL with a pbuffer";
            return false;
        }
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, size);
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
        // As with GLX, a partial result is left in the members for the destructor.
        if (surface_ == EGL_NO_SURFACE || context_ == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display_, surface_, surface_, context_)) {
            error = "cannot make an EGL pbuffer context current";
            return false;
        }
        return true;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height, std::string& error) {
    std::string glxError, eglError;
    // The variable lives only as long as this if statement, so a failed GLX attempt is fully
    // released before EGL starts.
    if (auto glx = std::make_unique<GlxContext>(); glx->Create(width, height, glxError)) return glx;
    if (auto egl = std::make_unique<EglContext>(); egl->Create(width, height, eglError)) return egl;
    // Reached only when both attempts failed; a success leaves error untouched, even if GLX had
    // failed first.
    error = "GLX: " + glxError + "; EGL: " + eglError;
    return nullptr;
}

}  // namespace hxhost
