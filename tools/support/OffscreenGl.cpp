/*
 * Gives a program an OpenGL context without a visible window and reads back what was drawn. The
 * constructor tries WGL on Windows, elsewhere GLX and then Mesa's surfaceless EGL, and keeps the
 * first backend whose Create succeeds; if none does, m_surface stays null and m_error says why. A
 * successful Create leaves its context current on the calling thread, so drawing can start at
 * once. The public methods forward to the kept surface, but ReadPixels reads from whatever context
 * is current, so call MakeCurrent first after a release or a switch to another context.
 */
#include "OffscreenGl.h"

#if defined(_WIN32)
#include <GL/glew.h>  // framebuffer objects; before windows.h and GL/gl.h
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace hxtool {

// What a backend must offer once it works. Create is not part of it, since it is called on the
// concrete type before the surface is stored. A Create that fails returns at once and leaves its
// partial work to the destructor, so destructors must cope with any member still unset.
class OffscreenGl::Surface {
public:
    virtual ~Surface() = default;
    virtual const char* Backend() const = 0;
    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
};

namespace {

#if defined(_WIN32)

// A WGL context on a window that is never shown, drawing into a framebuffer
// object of the requested size (a hidden window's own pixels are not kept).
// RGB without alpha, as the Linux surfaces: alpha reads back as opaque.
class WglSurface final : public OffscreenGl::Surface {
public:
    // Framebuffer objects can be deleted only while their context is current, so it is made
    // current once more before being released and deleted. If GLEW never loaded, the object names
    // are still zero and its function pointers are not called. The context goes before the device
    // context and window it was made on.
    ~WglSurface() override {
        if (m_context && ::wglMakeCurrent(m_dc, m_context)) {
            if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
            if (m_renderbuffers[0]) glDeleteRenderbuffers(2, m_renderbuffers);
        }
        ::wglMakeCurrent(nullptr, nullptr);
        if (m_context) ::wglDeleteContext(m_context);
        if (m_dc) ::ReleaseDC(m_window, m_dc);
        if (m_window) ::DestroyWindow(m_window);
    }
    const char* Backend() const override { return "WGL"; }
    bool MakeCurrent() override {
        if (!m_context || !::wglMakeCurrent(m_dc, m_context)) return false;
        // The binding belongs to the context's state, so it is set again in case the caller left
        // another framebuffer bound.
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return true;
    }
    void ReleaseCurrent() override { ::wglMakeCurrent(nullptr, nullptr); }

    bool Create(int width, int height, std::string& error) {
        static constexpr const char* kWindowClass = "hx_offscreen_gl";
        const HINSTANCE instance = ::GetModuleHandleA(nullptr);
        WNDCLASSA windowClass{};
        // Gives the window a device context of its own, which keeps its pixel format for as long
        // as the window lives.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = ::DefWindowProcA;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassA(&windowClass);  // fails harmlessly when a context before registered it
        // One pixel is enough, because the drawing size comes from the renderbuffers below.
        m_window = ::CreateWindowExA(0, kWindowClass, "hx offscreen", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     instance, nullptr);
        m_dc = m_window ? ::GetDC(m_window) : nullptr;
        if (!m_dc) {
            error = "cannot make a window for a context";
            return false;
        }
        PIXELFORMATDESCRIPTOR pixels{};
        pixels.nSize = sizeof pixels;
        pixels.nVersion = 1;
        pixels.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        pixels.iPixelType = PFD_TYPE_RGBA;
        pixels.cColorBits = 24;
        pixels.cDepthBits = 24;
        pixels.iLayerType = PFD_MAIN_PLANE;
        const int format = ::ChoosePixelFormat(m_dc, &pixels);
        // The pixel format must be set before wglCreateContext, and a window accepts it only once.
        if (format == 0 || !::SetPixelFormat(m_dc, format, &pixels)) {
            error = "no OpenGL pixel format";
            return false;
        }
        m_context = ::wglCreateContext(m_dc);
        // The context has to be current before glewInit, which looks up the OpenGL functions
        // through it.
        if (!m_context || !::wglMakeCurrent(m_dc, m_context)) {
            error = "cannot make a WGL context current";
            return false;
        }
        // glewInit can succeed on a driver without framebuffer objects, and the function pointer
        // is then null.
        if (glewInit() != GLEW_OK || !glGenFramebuffers) {
            error = "OpenGL has no framebuffer objects";
            return false;
        }
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glGenRenderbuffers(2, m_renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        // Depth and stencil share one packed buffer, 24 and 8 bits, attached to both points at
        // once.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the framebuffer object is not complete";
            return false;
        }
        return true;
    }

private:
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HGLRC m_context = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {0, 0};
};

#else

class GlxSurface final : public OffscreenGl::Surface {
public:
    // The context is released before it is destroyed, since GLX puts off destroying one that is
    // still current. The display closes last because the other calls go through it.
    ~GlxSurface() override {
        if (!m_display) return;
        glXMakeContextCurrent(m_display, None, None, nullptr);
        if (m_context) glXDestroyContext(m_display, m_context);
        if (m_pbuffer) glXDestroyPbuffer(m_display, m_pbuffer);
        XCloseDisplay(m_display);
    }
    const char* Backend() const override { return "GLX"; }
    bool MakeCurrent() override {
        return m_display && m_context && glXMakeContextCurrent(m_display, m_pbuffer, m_pbuffer, m_context);
    }
    void ReleaseCurrent() override {
        if (m_display) glXMakeContextCurrent(m_display, None, None, nullptr);
    }

    bool Create(int width, int height, std::string& error) {
        // Checking the variable first makes a machine without X fail at once instead of going
        // through all the connection attempts below.
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            error = "DISPLAY is not set";
            return false;
        }
        // An X server without -noreset starts over whenever its last client
        // goes, and refuses connections meanwhile: with programs starting and
        // ending in parallel a refusal is usually momentary, so try again.
        for (int attempt = 0; attempt < 100 && !m_display; ++attempt) {
            m_display = XOpenDisplay(nullptr);
            // A hundred pauses of 20 ms give up after about two seconds, and the constructor then
            // turns to EGL.
            if (!m_display) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!m_display) {
            error = std::string("cannot open X display ") + name;
            return false;
        }
        // Single-buffered and without alpha: a 32-bit pbuffer on a 24-bit
        // screen makes Mesa's software path fail with BadMatch on X.
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                  GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, False, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(m_display, DefaultScreen(m_display), attributes, &count);
        // The list may be null or empty; an empty one that was allocated still has to be freed.
        if (!configs || count == 0) {
            if (configs) XFree(configs);
            error = "no GLX configuration with a pbuffer";
            return false;
        }
        // XFree releases only the array, so the configuration copied out of it stays usable.
        GLXFBConfig config = configs[0];
        XFree(configs);
        const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        m_pbuffer = glXCreatePbuffer(m_display, config, size);
        // True asks for direct rendering, and the null argument means that no objects are shared
        // with another context.
        m_context = glXCreateNewContext(m_display, config, GLX_RGBA_TYPE, nullptr, True);
        if (!m_pbuffer || !m_context || !MakeCurrent()) {
            error = "cannot make a GLX pbuffer context current";
            return false;
        }
        return true;
    }

private:
    Display* m_display = nullptr;
    GLXPbuffer m_pbuffer = 0;
    GLXContext m_context = nullptr;
};

class EglSurface final : public OffscreenGl::Surface {
public:
    // Unbinding comes first, because EGL keeps a current context or surface alive until it is no
    // longer current. The display is terminated last, as the destroy calls need it.
    ~EglSurface() override {
        if (m_display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
        eglTerminate(m_display);
    }
    const char* Backend() const override { return "EGL surfaceless"; }
    bool MakeCurrent() override {
        return m_display != EGL_NO_DISPLAY && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
    }
    void ReleaseCurrent() override {
        if (m_display != EGL_NO_DISPLAY) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    bool Create(int width, int height, std::string& error) {
        // This is an extension function, so its address is asked for at run time instead of being
        // linked.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) {
            // Resetting the display tells the destructor that there is nothing to tear down when
            // initialization failed.
            m_display = EGL_NO_DISPLAY;
            error = "cannot open Mesa's surfaceless EGL display";
            return false;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                     EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, hence the test of count. eglBindAPI must come
        // before eglCreateContext, which otherwise makes an OpenGL ES context, the default.
        if (!eglChooseConfig(m_display, attributes, &config, 1, &count) || count == 0 ||
            !eglBindAPI(EGL_OPENGL_API)) {
            error = "no EGL configuration for desktop OpenGL with a pbuffer";
            return false;
        }
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, config, size);
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
        if (m_surface == EGL_NO_SURFACE || m_context == EGL_NO_CONTEXT || !MakeCurrent()) {
            error = "cannot make an EGL pbuffer context current";
            return false;
        }
        return true;
    }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};

#endif

}  // namespace

// Never throws for a missing backend: Backend then answers "none" and MakeCurrent returns false.
// Each candidate lives only as long as its if statement, so a failed GLX attempt is torn down
// before EGL is tried.
OffscreenGl::OffscreenGl(int width, int height) : m_width(width), m_height(height) {
#if defined(_WIN32)
    std::string wglError;
    if (auto wgl = std::make_unique<WglSurface>(); wgl->Create(width, height, wglError)) {
        m_surface = std::move(wgl);
        return;
    }
    m_error = "WGL: " + wglError;
#else
    std::string glxError, eglError;
    if (auto glx = std::make_unique<GlxSurface>(); glx->Create(width, height, glxError)) {
        m_surface = std::move(glx);
        return;
    }
    if (auto egl = std::make_unique<EglSurface>(); egl->Create(width, height, eglError)) {
        m_surface = std::move(egl);
        return;
    }
    // Both reasons are kept, since either backend would have been enough: the text may begin "GLX:
    // DISPLAY is not set; EGL: " and go on with the EGL reason.
    m_error = "GLX: " + glxError + "; EGL: " + eglError;
#endif
}

// Defined here, where Surface is a complete type, because destroying m_surface needs its
// destructor.
OffscreenGl::~OffscreenGl() = default;

const char* OffscreenGl::Backend() const { return m_surface ? m_surface->Backend() : "none"; }

void OffscreenGl::ReleaseCurrent() {
    if (m_surface) m_surface->ReleaseCurrent();
}

bool OffscreenGl::MakeCurrent() { return m_surface && m_surface->MakeCurrent(); }

// Returns tightly packed RGBA rows, the top one first, four bytes a pixel.
std::vector<std::uint8_t> OffscreenGl::ReadPixels() const {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(m_width) * m_height * 4);
    // Without a surface the caller gets a buffer of the full size filled with zeros, not an empty
    // one.
    if (!m_surface) return rows;
    glFinish();
    // Rows must be packed without padding to fit the buffer: with an alignment of 8 left set by
    // the caller, a row of 3 pixels would take 16 bytes instead of 12 and the read would run past
    // the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    std::vector<std::uint8_t> flipped(rows.size());
    const std::size_t stride = static_cast<std::size_t>(m_width) * 4;
    // With a height of 3, output row 0 comes from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(flipped.data() + stride * y, rows.data() + stride * (m_height - 1 - y), stride);
    return flipped;
}

}  // namespace hxtool
