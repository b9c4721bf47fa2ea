/*
 * Turns byte offsets in a script into line numbers and nearby words for messages. Get reads each
 * file once and caches its bytes and line starts; the other methods call it first, so they can be
 * called in any order. Offsets count from after a UTF-8 mark, so text.skipped is added before
 * indexing the raw bytes.
 */
#include "ScriptLines.h"

#include "PathText.h"

#include "keyvalues/TextBuffer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace hxhost {

ScriptLines::Text& ScriptLines::Get(const std::string& path) {
    Text& text = m_texts[path];
    if (text.read) return text;
    // Set before the file is opened, so a failed read is remembered too and not retried. Such a
    // text has no line starts, which is how Line and AtEnd recognise it; an empty file has one.
    text.read = true;
    // Paths resolve as the host file system resolves them.
    const std::string full = !path.empty() && path[0] == '/' ? path : m_game + "/" + path;
    // Only a regular file is read: a FIFO would block, and a directory
    // makes the stream library throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathOf(full), ec)) return text;
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (!file) return text;
    std::string bytes;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    text.lineStarts.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') text.lineStarts.push_back(static_cast<int>(i + 1));
    // Counts up to the first zero byte, where a reader of C strings would stop.
    text.parsedSize = static_cast<int>(std::strlen(bytes.c_str()));
    // Unsigned, so that 0xFF compares equal; reads past the end give 0, which is why the zero-byte
    // test below also asks for two bytes.
    const auto byte = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    if (bytes.compare(0, sizeof hx::kUtf8ByteOrderMark - 1, hx::kUtf8ByteOrderMark) == 0) {
        text.mark = TextMark::Utf8Bom;
        text.skipped = sizeof hx::kUtf8ByteOrderMark - 1;  // the file load skips it
        text.parsedSize = static_cast<int>(std::strlen(bytes.c_str() + text.skipped));
    }
    else if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
             (bytes.size() >= 2 && (byte(0) == 0 || byte(1) == 0)))
        text.mark = TextMark::Utf16;  // with or without its mark: ASCII text every other byte zero
    text.bytes = std::move(bytes);
    return text;
}

int ScriptLines::Line(const std::string& path, int offset) {
    if (offset < 0) return 0;
    const Text& text = Get(path);
    if (text.lineStarts.empty()) return 0;
    // The offset falls just after the token it names: its last byte is at offset - 1.
    const int at = (offset > 0 ? offset - 1 : 0) + text.skipped;
    auto it = std::upper_bound(text.lineStarts.begin(), text.lineStarts.end(), at);
    return static_cast<int>(it - text.lineStarts.begin());
}

bool ScriptLines::AtEnd(const std::string& path, int offset) {
    const Text& text = Get(path);
    return !text.lineStarts.empty() && offset >= text.parsedSize;
}

TextMark ScriptLines::Mark(const std::string& path) { return Get(path).mark; }

char ScriptLines::ByteBefore(const std::string& path, int offset) {
    const Text& text = Get(path);
    const long at = static_cast<long>(offset) + text.skipped - 1;
    return offset > 0 && at < static_cast<long>(text.bytes.size()) ? text.bytes[static_cast<std::size_t>(at)] : '\0';
}


// Returns the token that ends at the offset, without its quotes. After "wave" in quotes at the
// start of a file, offset 6 finds the closing quote at byte 5 and the opening one at 0, and
// returns the four bytes between. An unquoted token reaches back to white space or a brace.
std::string ScriptLines::NameBefore(const std::string& path, int offset) {
    const Text& text = Get(path);
    const long end = static_cast<long>(offset) + text.skipped;
    const std::string& b = text.bytes;
    if (offset <= 0 || end > static_cast<long>(b.size())) return "";
    long start = end - 1;
    if (b[static_cast<std::size_t>(start)] == '"') {
        const long close = start;
        do --start;
        while (start >= 0 && b[static_cast<std::size_t>(start)] != '"');
        // No opening quote before it: the text gives no name.
        return start < 0 ? "" : b.substr(static_cast<std::size_t>(start + 1), static_cast<std::size_t>(close - start - 1));
    }
    while (start > 0 && !std::isspace(static_cast<unsigned char>(b[static_cast<std::size_t>(start - 1)])) &&
           b[static_cast<std::size_t>(start - 1)] != '{' && b[static_cast<std::size_t>(start - 1)] != '}')
        --start;
    return b.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace hxhost

namespace hxhost {

std::string ScriptLines::ValueAfter(const std::string& path, int offset) {
    const Text& text = Get(path);
    if (offset < 0) return "";
    const std::string& b = text.bytes;
    std::size_t at = static_cast<std::size_t>(offset) + static_cast<std::size_t>(text.skipped);
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (at < b.size() && space(b[at])) ++at;
    // A brace here means a block or its end follows, not a value.
    if (at >= b.size() || b[at] == '{' || b[at] == '}') return "";
    if (b[at] == '"') {
        std::size_t end = at + 1;
        while (end < b.size() && b[end] != '"' && b[end] != '\0') end += b[end] == '\\' ? 2 : 1;
        // A backslash skips two bytes, so an escaped quote does not end the value; one at the very
        // end can carry the index past the text, hence the min. Escapes are returned as written.
        return b.substr(at + 1, std::min(end, b.size()) - at - 1);
    }
    std::size_t end = at;
    while (end < b.size() && !space(b[end]) && b[end] != '"' && b[end] != '{' && b[end] != '}' && b[end] != '\0') ++end;
    return b.substr(at, end - at);
}

}  // namespace hxhost
