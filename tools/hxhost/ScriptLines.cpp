#include "ScriptLines.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hxhost {

ScriptLines::Text& ScriptLines::Get(const std::string& path) {
    Text& text = m_texts[path];
    if (text.read) return text;
    text.read = true;
    // Paths resolve as the host file system resolves them.
    const std::string full = !path.empty() && path[0] == '/' ? path : m_game + "/" + path;
    std::ifstream in(full, std::ios::binary);
    if (!in) return text;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.lineStarts.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') text.lineStarts.push_back(static_cast<int>(i + 1));
    text.parsedSize = static_cast<int>(std::strlen(bytes.c_str()));
    const auto byte = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        text.mark = TextMark::Utf8Bom;
    else if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
             (bytes.size() >= 2 && (byte(0) == 0 || byte(1) == 0)))
        text.mark = TextMark::Utf16;  // with or without its mark: ASCII text every other byte zero
    return text;
}

int ScriptLines::Line(const std::string& path, int offset) {
    if (offset < 0) return 0;
    const Text& text = Get(path);
    if (text.lineStarts.empty()) return 0;
    // The offset falls just after the token it names: its last byte is at offset - 1.
    const int at = offset > 0 ? offset - 1 : 0;
    auto it = std::upper_bound(text.lineStarts.begin(), text.lineStarts.end(), at);
    return static_cast<int>(it - text.lineStarts.begin());
}

bool ScriptLines::AtEnd(const std::string& path, int offset) {
    const Text& text = Get(path);
    return !text.lineStarts.empty() && offset >= text.parsedSize;
}

TextMark ScriptLines::Mark(const std::string& path) { return Get(path).mark; }

}  // namespace hxhost
