// Tokens of key-values text: quoted strings, "{", "}", "=", and runs of other
// bytes, with whitespace and "//" comments skipped.
#pragma once

#include <cstddef>

#include "keyvalues/EscapeTables.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"
#include "keyvalues/TokenScan.h"

namespace hx {

// What the parser hands down its recursion.
struct ParseCursor {
    ParseCursor(KeyValues* root, TextBuffer* buffer, ParseState& state)
        : m_Root(root), m_Buffer(buffer), m_State(&state), m_Token(state.m_Token) {}

    KeyValues* m_Root;  // its escape flag chooses the conversion for the whole parse
    TextBuffer* m_Buffer;
    ParseState* m_State;  // the load's, shared with the parses it includes
    char* m_Token;        // the state's token buffer
    // Length of the last token as a zero-terminated text.
    std::size_t tokenLength = 0;
    // Set when node storage ran out; the parse then unwinds and fails.
    bool outOfMemory = false;
    // The escape conversion of quoted tokens, chosen at the first one.
    const CUtlCharConversion* quotedConversion = nullptr;
    // Set with it when its delimiter is the one quote byte: its escape byte,
    // for the inline reading below; 0 leaves every quoted token to the
    // general reading.
    char plainEscape = 0;

    // The token (valid until the next call) or null at the end of the data.
    // Whitespace followed by a plain quoted token or a brace, most of a
    // script, is read here; everything else by ReadTokenInGeneral.
    [[gnu::always_inline]] const char* ReadToken(bool& wasQuoted) {
        TextBuffer& buffer = *m_Buffer;
        if (!buffer.EndReached() && buffer.TextMode() && plainEscape) {
            const char* data = buffer.Data();
            const int size = buffer.Size();
            int pos = -1;
#if defined(__SSE2__)
            // Most tokens of a script: a few blanks and a short quoted name.
            if (plainEscape == token_scan::NoEscapeByte::value && size - buffer.ReadPos() >= 16) {
                const int n = token_scan::ReadShortQuoted(m_Token, data, buffer.ReadPos(), pos);
                if (n >= 0) {
                    buffer.SetReadPos(pos);
                    tokenLength = static_cast<std::size_t>(n);
                    wasQuoted = true;
                    return m_Token;
                }
            }
#endif
            // The first byte that is not whitespace, unless the window found it.
            if (pos < 0) pos = token_scan::SkipSpaces(data, buffer.ReadPos(), size);
            buffer.SetReadPos(pos);  // the general reading would skip the same
            if (pos < size) {
                const char c = data[pos];
                if (c == token_scan::QuoteByte::value) {
                    const char* start = data + pos + 1;
                    // Every parse in the library reads without escapes.
                    int n = plainEscape == token_scan::NoEscapeByte::value
                                ? token_scan::ReadPlainQuoted(m_Token, start, data + size, token_scan::QuoteByte{},
                                                              token_scan::NoEscapeByte{})
                                : token_scan::ReadPlainQuoted(m_Token, start, data + size, c, plainEscape);
                    if (n >= 0) {
                        buffer.SetReadPos(pos + 2 + n);
                        tokenLength = static_cast<std::size_t>(n);
                        wasQuoted = true;
                        return m_Token;
                    }
                } else if (c == '{' || c == '}') {
                    m_Token[0] = c;
                    m_Token[1] = '\0';
                    buffer.SetReadPos(pos + 1);
                    tokenLength = 1;
                    wasQuoted = false;
                    return m_Token;
                }
            }
        }
        return ReadTokenInGeneral(wasQuoted);
    }
    const char* ReadTokenInGeneral(bool& wasQuoted);
};

}  // namespace hx
