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

// A Windows path as given on the command line, in its plain form: "\\?\X:\..."
// as "X:\...", "\\?\UNC\server\..." as "\\server\...". std::filesystem would
// read "\\?" as a root name of its own (and print "X:\?\X:\..."), and file
// names appended with "/" would not be found under the verbatim prefix; long
// plain paths are opened in the long form where it is needed. Elsewhere the
// path as given.
inline std::string PlainPath(const std::string& path) {
#if defined(_WIN32)
    std::string plain;
    if (path.rfind("\\\\?\\UNC\\", 0) == 0)
        plain = "\\\\" + path.substr(8);
    else if (path.rfind("\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == ':')
        plain = path.substr(4);
    else
        return path;
    for (char& c : plain)
        if (c == '/') c = '\\';
    return plain;
#else
    return path;
#endif
}

}  // namespace hxhost
