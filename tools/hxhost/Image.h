// RGBA images in memory and as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hxhost {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first, 4 bytes a pixel

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u);
    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    void FillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

// Empty on success, otherwise what went wrong.
std::string WritePng(const std::string& path, const Image& image);
std::string ReadPng(const std::string& path, Image& image);

}  // namespace hxhost
