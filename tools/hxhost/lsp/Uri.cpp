/*
 * Converts between file: URIs and paths one byte at a time, UriToPath undoing percent escapes and
 * PathToUri adding them; neither looks at the text encoding of the bytes.
 */
#include "Uri.h"

#include <cctype>

namespace hxlsp {

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string UriToPath(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.size() < scheme.size()) return "";
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return "";
    std::size_t at = uri.find('/', scheme.size());  // past an authority ("localhost")
    if (at == std::string::npos) return "";
    std::string path;
    for (std::size_t i = at; i < uri.size(); ++i) {
        const char c = uri[i];
        if (c == '?' || c == '#') break;
        if (c == '%') {
            // Both digits must lie within the string, so a URI ending in "%4" is refused whole.
            if (i + 2 >= uri.size() || Hex(uri[i + 1]) < 0 || Hex(uri[i + 2]) < 0) return "";
            const char byte = static_cast<char>(Hex(uri[i + 1]) * 16 + Hex(uri[i + 2]));
            // A zero byte would end the path early wherever it is used as a C string.
            if (byte == '\0') return "";
            path += byte;
            i += 2;
        } else {
            path += c;
        }
    }
    return path;
}

std::string PathToUri(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // The high digit comes first: a space, 0x20, becomes "%20".
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace hxlsp
