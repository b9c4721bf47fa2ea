// An open document's text, and the editor's positions in it: lines from 0,
// columns in the encoding agreed at initialize (UTF-16 code units unless the
// client offered UTF-8 bytes).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hxlsp {

enum class Encoding { Utf16, Utf8 };

struct Position {
    int line = 0, character = 0;
};

class TextDocument {
public:
    TextDocument() { SetText(""); }
    explicit TextDocument(std::string text) { SetText(std::move(text)); }

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    int LineCount() const { return static_cast<int>(m_lineStarts.size()); }
    // The line's bytes without its line break; "" past the end.
    std::string Line(int line) const;

    // Byte offset of a position, clamped into the text (a position past a
    // line's end is its end, past the last line the text's end).
    std::size_t Offset(Position p, Encoding e) const;
    Position At(std::size_t offset, Encoding e) const;
    // Replaces [from, to) (positions; to before from is taken as from).
    void Replace(Position from, Position to, const std::string& text, Encoding e);

private:
    std::string m_text;
    std::vector<std::size_t> m_lineStarts;
};

// Columns of a byte span within one line, in the encoding.
int Column(const std::string& line, std::size_t byte, Encoding e);

}  // namespace hxlsp
