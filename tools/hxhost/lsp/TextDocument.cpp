/*
 * Holds a text together with a table of the byte offsets where its lines start, and converts
 * between byte offsets and line and column positions through that table. SetText rebuilds the
 * table from scratch and Replace ends in SetText, so the two agree after each edit. Offset walks
 * forward through a line counting units of the encoding; At finds the line by binary search and
 * leaves the column to Column.
 */
#include "TextDocument.h"

#include <algorithm>

namespace hxlsp {

namespace {
// Bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up count as one, so a walk over
    // malformed text still moves forward.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

void TextDocument::SetText(std::string text) {
    m_text = std::move(text);
    m_lineStarts.assign(1, 0);
    for (std::size_t i = 0; i < m_text.size(); ++i)
        if (m_text[i] == '\n') m_lineStarts.push_back(i + 1);
}

std::string TextDocument::Line(int line) const {
    if (line < 0 || line >= LineCount()) return "";
    const std::size_t b = m_lineStarts[static_cast<std::size_t>(line)];
    std::size_t e = line + 1 < LineCount() ? m_lineStarts[static_cast<std::size_t>(line) + 1] - 1 : m_text.size();
    if (e > b && m_text[e - 1] == '\r') --e;
    return m_text.substr(b, e - b);
}

std::size_t TextDocument::Offset(Position p, Encoding e) const {
    if (p.line < 0) return 0;
    if (p.line >= LineCount()) return m_text.size();
    const std::size_t b = m_lineStarts[static_cast<std::size_t>(p.line)];
    std::size_t end = p.line + 1 < LineCount() ? m_lineStarts[static_cast<std::size_t>(p.line) + 1] - 1 : m_text.size();
    std::size_t at = b;
    int units = 0;
    while (at < end && units < p.character) {
        // The minimum keeps a sequence cut short by the line's end from reaching into the next
        // line.
        const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(m_text[at])), end - at);
        const int width = e == Encoding::Utf8 ? static_cast<int>(n) : (n == 4 ? 2 : 1);
        // A column inside a surrogate pair stops before the character: at column 1, a width of 2
        // is too much.
        if (units + width > p.character) break;
        units += width;
        at += n;
    }
    return at;
}

Position TextDocument::At(std::size_t offset, Encoding e) const {
    offset = std::min(offset, m_text.size());
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    const int line = static_cast<int>(it - m_lineStarts.begin()) - 1;
    const std::size_t b = m_lineStarts[static_cast<std::size_t>(line)];
    return {line, Column(m_text.substr(b, offset - b), offset - b, e)};
}

void TextDocument::Replace(Position from, Position to, const std::string& text, Encoding e) {
    const std::size_t b = Offset(from, e);
    const std::size_t end = std::max(b, Offset(to, e));
    std::string next = m_text;
    next.replace(b, end - b, text);
    SetText(std::move(next));
}

int Column(const std::string& line, std::size_t byte, Encoding e) {
    byte = std::min(byte, line.size());
    if (e == Encoding::Utf8) return static_cast<int>(byte);
    int units = 0;
    for (std::size_t at = 0; at < byte;) {
        const std::size_t n = SequenceLength(static_cast<unsigned char>(line[at]));
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

}  // namespace hxlsp
