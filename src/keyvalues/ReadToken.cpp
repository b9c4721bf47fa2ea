#include <cstring>

#include "keyvalues/EscapeTables.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TokenScan.h"
#include "keyvalues/Tokenizer.h"

namespace hx {

using token_scan::FindEither;
using token_scan::ReadPlainQuoted;
using token_scan::SkipSpaces;

namespace {

// Bytes that end a bare token: 0, the quote, braces, "=" and whitespace.
constexpr bool IsBareStop(unsigned char c) {
    return c == 0 || c == '"' || c == '{' || c == '}' || c == '=' || c == ' ' || (c >= 9 && c <= 13);
}

struct BareStopTable {
    bool stop[256];
    constexpr BareStopTable() : stop() {
        for (int c = 0; c < 256; ++c) stop[c] = IsBareStop(static_cast<unsigned char>(c));
    }
};
constexpr BareStopTable kBareStop;

// Reads a quoted string from its opening delimiter into the token buffer;
// returns the number of bytes stored (the position of the terminator).
int ReadQuoted(char* token, TextBuffer& buffer, const CUtlCharConversion& conversion) {
    if (buffer.EndReached()) {
        token[0] = '\0';
        return 0;
    }
    // The position is on the opening quote, which is not whitespace, so
    // the whitespace skip that precedes the delimiter has nothing to do.
    buffer.Advance(conversion.DelimiterLength());
    if (buffer.EndReached()) {
        token[0] = '\0';
        return 0;
    }
    const char* delimiter = conversion.Delimiter();
    const int delimiterLength = conversion.DelimiterLength();
    const unsigned char escape = conversion.EscapeChar();
    const char* data = buffer.Data();
    const int size = buffer.Size();
    int n = 0;
    for (;;) {
        // Copy the run of ordinary bytes up to the next delimiter or escape.
        int pos = buffer.ReadPos();
        int run = static_cast<int>(FindEither(data + pos, data + size, delimiter[0], static_cast<char>(escape)) - data);
        if (run > pos) {
            int room = kTokenBufferSize - n;
            int take = run - pos < room ? run - pos : room;
            std::memcpy(token + n, data + pos, static_cast<std::size_t>(take));
            n += take;
            buffer.SetReadPos(run);
        }
        if (buffer.CanPeek(0, delimiterLength) &&
            std::memcmp(data + buffer.ReadPos(), delimiter, static_cast<std::size_t>(delimiterLength)) == 0) {
            buffer.Advance(delimiterLength);
            break;
        }
        unsigned char c = buffer.ReadEscapedChar(conversion);
        if (n < kTokenBufferSize) token[n++] = static_cast<char>(c);
        if (buffer.EndReached()) break;
    }
    if (n == kTokenBufferSize) n = kMaxTokenLength;
    token[n] = '\0';
    return n;
}

// Whitespace and "//" comments before a token, as SkipWhitespace and
// SkipLineComment take them, in one pass. False at the end of the data.
bool SkipToToken(TextBuffer& buffer) {
    if (!buffer.TextMode()) return buffer.CanPeek(0, 1);
    const char* data = buffer.Data();
    const int size = buffer.Size();
    int pos = buffer.ReadPos();
    for (;;) {
        pos = SkipSpaces(data, pos, size);
        if (pos >= size) break;
        if (data[pos] != '/' || pos + 1 >= size || data[pos + 1] != '/') {
            buffer.SetReadPos(pos);
            return true;
        }
        // The newline goes with the comment.
        const void* newline = std::memchr(data + pos + 2, '\n', static_cast<std::size_t>(size - pos - 2));
        if (!newline) break;
        pos = static_cast<int>(static_cast<const char*>(newline) - data) + 1;
    }
    buffer.SetReadPos(size);
    buffer.SetEndReached();
    return false;
}

}  // namespace

const char* ParseCursor::ReadTokenInGeneral(bool& wasQuoted) {
    TextBuffer& buffer = *m_Buffer;
    wasQuoted = false;
    if (buffer.EndReached()) return nullptr;
    if (!SkipToToken(buffer)) return nullptr;

    char* token = m_Token;
    unsigned char c = buffer.Peek();
    if (c == '"') {
        wasQuoted = true;
        // The root's escape flag holds for the whole parse.
        if (!quotedConversion) {
            quotedConversion = m_Root && m_Root->UsesEscapes() ? &CStringConversion() : &NoEscapeConversion();
            if (quotedConversion->DelimiterLength() == 1 && quotedConversion->Delimiter()[0] == '"')
                plainEscape = static_cast<char>(quotedConversion->EscapeChar());
        }
        const CUtlCharConversion& conversion = *quotedConversion;
        if (conversion.DelimiterLength() == 1) {
            const char* data = buffer.Data();
            const char* start = data + buffer.ReadPos() + 1;
            int n = ReadPlainQuoted(token, start, data + buffer.Size(), conversion.Delimiter()[0],
                                    static_cast<char>(conversion.EscapeChar()));
            if (n >= 0) {
                buffer.SetReadPos(static_cast<int>(start - data) + n + 1);
                tokenLength = static_cast<std::size_t>(n);
                return token;
            }
        }
        // A 0 byte, written or escaped, ends the token as text, and names and
        // values are taken as text: the length is counted to it.
        ReadQuoted(token, buffer, conversion);
        tokenLength = std::strlen(token);
        return token;
    }
    if (c == '{' || c == '}' || c == '=') {
        token[0] = static_cast<char>(c);
        token[1] = '\0';
        buffer.Advance(1);
        tokenLength = 1;
        return token;
    }

    const char* data = buffer.Data();
    const int size = buffer.Size();
    int pos = buffer.ReadPos();
    int end = token_scan::SkipBareRuns(data, pos, size);
    while (end < size && !kBareStop.stop[static_cast<unsigned char>(data[end])]) ++end;
    int n = end - pos;
    if (n > kMaxTokenLength) {
        n = kMaxTokenLength;
        ReportParseError(*m_State, " ReadToken overflow");
    }
    std::memcpy(token, data + pos, static_cast<std::size_t>(n));
    token[n] = '\0';
    buffer.SetReadPos(end);
    tokenLength = static_cast<std::size_t>(n);
    return token;
}

}  // namespace hx
