// A read position over bytes held in memory. The buffer does not own them.
#pragma once

namespace hx {

// The UTF-8 byte-order mark, which a file load skips at the start of a file.
inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

class CUtlCharConversion;

class TextBuffer {
public:
    TextBuffer(const char* data, int size, bool textMode = true)
        : m_Data(data), m_Size(data && size > 0 ? size : 0), m_TextMode(textMode) {}

    bool CanPeek(int offset, int count) const {
        return !m_EndReached && static_cast<long long>(m_ReadPos) + offset + count <= m_Size;
    }
    // Moves on by n bytes; running past the end sets the end flag instead.
    bool Advance(int n) {
        if (m_EndReached) return false;
        if (static_cast<long long>(m_ReadPos) + n > m_Size) {
            m_EndReached = true;
            return false;
        }
        m_ReadPos += n;
        return true;
    }
    // The next byte, or 0 at the end of the data.
    unsigned char ReadByte() {
        if (m_EndReached) return 0;
        unsigned char c = Peek();
        return Advance(1) ? c : 0;
    }
    unsigned char Peek(int offset = 0) const {
        return static_cast<unsigned char>(m_Data[m_ReadPos + offset]);
    }

    void SkipWhitespace();
    bool SkipLineComment();
    unsigned char ReadEscapedChar(const CUtlCharConversion& conversion);

    const char* Data() const { return m_Data; }
    int Size() const { return m_Size; }
    int ReadPos() const { return m_ReadPos; }
    bool EndReached() const { return m_EndReached; }
    bool TextMode() const { return m_TextMode; }

    // The parser's fast paths move the position directly; pos <= Size().
    void SetReadPos(int pos) { m_ReadPos = pos; }
    void SetEndReached() { m_EndReached = true; }

private:
    const char* m_Data;
    int m_Size;
    int m_ReadPos = 0;
    bool m_EndReached = false;
    bool m_TextMode;
};

// Tab, newline, vertical tab, form feed, carriage return and space.
inline bool IsKeyValuesSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace hx
