// An OpenGL context that draws into an invisible surface of a fixed size,
// for hxhost and the tests alike: a GLX pbuffer when an X display is
// reachable (Xvfb under the tests), otherwise an EGL pbuffer on Mesa's
// surfaceless platform (no display at all); on Windows a WGL context drawing
// into a framebuffer object (under wine: an X display is needed). It is
// current on the creating thread for as long as the object lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hxtool {

class OffscreenGl {
public:
    explicit OffscreenGl(int width = 128, int height = 128);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Empty when the context is current, otherwise why there is none.
    const std::string& Error() const { return m_error; }
    const char* Backend() const;  // "GLX", "EGL surfaceless", "WGL" or "none"
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Leaves this thread with no current context, and makes this one current again.
    void ReleaseCurrent();
    bool MakeCurrent();
    // Waits for drawing to finish and reads the frame, top row first, RGBA.
    std::vector<std::uint8_t> ReadPixels() const;

    class Surface;  // one backend's display, surface and context

private:
    std::unique_ptr<Surface> m_surface;
    std::string m_error;
    int m_width, m_height;
};

}  // namespace hxtool
