// A real OpenGL context for tests: GLX on the X display in DISPLAY (Xvfb
// under `make test`), drawing into an off-screen pbuffer. It is current on
// the creating thread for as long as the object lives.
#pragma once

#include <string>

namespace hxtest {

class GlContext {
public:
    explicit GlContext(int width = 128, int height = 128);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Empty when the context is current, otherwise why it is not.
    const std::string& Error() const { return error_; }
    int Width() const { return width_; }
    // Leaves this thread with no current context, and makes this one current again.
    void ReleaseCurrent();
    bool MakeCurrent();
    int Height() const { return height_; }

private:
    struct Impl;
    Impl* impl_ = nullptr;
    std::string error_;
    int width_, height_;
};

}  // namespace hxtest
