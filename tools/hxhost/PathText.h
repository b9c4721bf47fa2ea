// hxhost's paths are UTF-8 text on every platform (on Windows its manifest
// makes the narrow code page UTF-8). std::filesystem reads a narrow string
// there as single bytes, so every path passes to and from it through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hxhost {

inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace hxhost
