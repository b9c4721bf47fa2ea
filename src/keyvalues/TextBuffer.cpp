/*
 * Holds the slower, byte-by-byte steps of TextBuffer, which skip whitespace and comments and
 * decode escapes; once the end flag is set, none of them moves the position.
 */
#include "keyvalues/TextBuffer.h"

#include "keyvalues/EscapeTables.h"

namespace hx {

void TextBuffer::SkipWhitespace() {
    if (!m_TextMode) return;
    while (!m_EndReached) {
        if (m_ReadPos + 1 > m_Size) {
            m_EndReached = true;
            return;
        }
        if (!IsKeyValuesSpace(Peek())) return;
        ++m_ReadPos;
    }
}

// True means a comment was taken, even one that the end of the data cut short.
bool TextBuffer::SkipLineComment() {
    if (!m_TextMode || !CanPeek(0, 2) || Peek() != '/' || Peek(1) != '/') return false;
    Advance(2);
    // The newline goes with the comment.
    while (!m_EndReached) {
        if (m_ReadPos + 1 > m_Size) {
            m_EndReached = true;
            break;
        }
        if (m_Data[m_ReadPos++] == '\n') break;
    }
    return true;
}

unsigned char TextBuffer::ReadEscapedChar(const CUtlCharConversion& conversion) {
    unsigned char c = ReadByte();
    if (c != conversion.EscapeChar() || m_EndReached) return c;
    int length = conversion.MaxReplacementLength();
    // An escape byte that is the last of the data has nothing to decode and yields 0.
    int left = m_Size - m_ReadPos;
    if (left <= 0) return 0;
    if (length > left) length = left;
    if (length == 0) return 0;
    int consumed = 0;
    unsigned char d = conversion.DecodeEscape(m_Data + m_ReadPos, &consumed);
    Advance(consumed);
    return d;
}

}  // namespace hx
