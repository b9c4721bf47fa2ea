// Tokens of key-values text: quoted strings, "{", "}", "=", and runs of other
// bytes, with whitespace and "//" comments skipped.
#pragma once

#include <cstddef>

#include "keyvalues/KeyValues.h"
#include "keyvalues/TextBuffer.h"

namespace hx {

class CUtlCharConversion;

// Token limits.
inline constexpr int kTokenBufferSize = 32768;
inline constexpr int kMaxTokenLength = kTokenBufferSize - 1;

// What the parser hands down its recursion.
struct ParseCursor {
    KeyValues* m_Root;  // its escape flag chooses the conversion for the whole parse
    TextBuffer* m_Buffer;
    // Length of the last token as a zero-terminated text.
    std::size_t tokenLength = 0;
    // Set when node storage ran out; the parse then unwinds and fails.
    bool outOfMemory = false;
    // The escape conversion of quoted tokens, chosen at the first one.
    const CUtlCharConversion* quotedConversion = nullptr;

    // The token (valid until the next call) or null at the end of the data.
    const char* ReadToken(bool& wasQuoted);
};

// The last token read, process-wide.
extern char g_TokenBuffer[kTokenBufferSize];

}  // namespace hx
