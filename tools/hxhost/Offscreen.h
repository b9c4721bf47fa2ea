// An OpenGL context that draws into an invisible surface of a fixed size:
// a GLX pbuffer when an X display is reachable, otherwise an EGL pbuffer on
// Mesa's surfaceless platform (no display at all).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hxhost {

class OffscreenContext {
public:
    virtual ~OffscreenContext() = default;
    virtual const char* Backend() const = 0;  // "GLX" or "EGL surfaceless"
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Waits for drawing to finish and reads the frame, top row first, RGBA.
    std::vector<std::uint8_t> ReadPixels() const;

protected:
    int width_ = 0, height_ = 0;
};

// Makes a context current on this thread, or null with the reason in error.
std::unique_ptr<OffscreenContext> CreateOffscreenContext(int width, int height, std::string& error);

}  // namespace hxhost
