#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "keyvalues/EscapeTables.h"
#include "keyvalues/ParseErrorContext.h"
#include "keyvalues/Tokenizer.h"

namespace hx {

constinit char g_TokenBuffer[kTokenBufferSize];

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

// The first byte in [p, end) equal to a or b, or end.
const char* FindEither(const char* p, const char* end, char a, char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (end - p >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != a && *p != b) ++p;
    return p;
}

// The first byte at or after pos that is not whitespace, or size.
int SkipSpaces(const char* data, int pos, int size) {
#if defined(__SSE2__)
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i four = _mm_set1_epi8(4);
    const __m128i space = _mm_set1_epi8(' ');
    while (size - pos >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        __m128i fromTab = _mm_sub_epi8(bytes, nine);  // 9 to 13 become 0 to 4
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab);
        __m128i blank = _mm_or_si128(control, _mm_cmpeq_epi8(bytes, space));
        auto other = static_cast<unsigned>(~_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (other) return pos + __builtin_ctz(other);
        pos += 16;
    }
#endif
    while (pos < size && IsKeyValuesSpace(static_cast<unsigned char>(data[pos]))) ++pos;
    return pos;
}

// A quoted token read in one pass when it has no escape byte and is not cut:
// 16 bytes at a time are copied to the token buffer while they are searched
// for the closing quote. Returns the token's length, or -1 when the general
// reading must take it (an escape byte, the end of the data, or no room).
int ReadPlainQuoted(const char* start, const char* end, char delimiter, char escape) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8(delimiter);
    const __m128i escapeByte = _mm_set1_epi8(escape);
    int n = 0;
    while (end - (start + n) >= 16 && n + 16 <= kTokenBufferSize) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g_TokenBuffer + n), bytes);
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, escapeByte)));
        if (mask) {
            int length = n + __builtin_ctz(static_cast<unsigned>(mask));
            if (start[length] != delimiter || length > kMaxTokenLength) return -1;
            g_TokenBuffer[length] = '\0';
            return length;
        }
        n += 16;
    }
#endif
    const char* hit = FindEither(start, end, delimiter, escape);
    if (hit == end || *hit != delimiter || hit - start > kMaxTokenLength) return -1;
    auto length = static_cast<int>(hit - start);
    std::memcpy(g_TokenBuffer, start, static_cast<std::size_t>(length));
    g_TokenBuffer[length] = '\0';
    return length;
}

// Reads a quoted string from its opening delimiter into the token buffer;
// returns the number of bytes stored (the position of the terminator).
int ReadQuoted(TextBuffer& buffer, const CUtlCharConversion& conversion, bool& storedZero) {
    char* token = g_TokenBuffer;
    storedZero = false;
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
        if (n < kTokenBufferSize) {
            token[n++] = static_cast<char>(c);
            if (c == 0) storedZero = true;
        }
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

const char* ParseCursor::ReadToken(bool& wasQuoted) {
    TextBuffer& buffer = *m_Buffer;
    wasQuoted = false;
    if (buffer.EndReached()) return nullptr;
    if (!SkipToToken(buffer)) return nullptr;

    char* token = g_TokenBuffer;
    unsigned char c = buffer.Peek();
    if (c == '"') {
        wasQuoted = true;
        // The root's escape flag holds for the whole parse.
        if (!quotedConversion)
            quotedConversion = m_Root && m_Root->UsesEscapes() ? &CStringConversion() : &NoEscapeConversion();
        const CUtlCharConversion& conversion = *quotedConversion;
        if (conversion.DelimiterLength() == 1) {
            const char* data = buffer.Data();
            const char* start = data + buffer.ReadPos() + 1;
            int n = ReadPlainQuoted(start, data + buffer.Size(), conversion.Delimiter()[0],
                                    static_cast<char>(conversion.EscapeChar()));
            if (n >= 0) {
                buffer.SetReadPos(static_cast<int>(start - data) + n + 1);
                tokenLength = static_cast<std::size_t>(n);
                return token;
            }
        }
        bool storedZero = false;
        int n = ReadQuoted(buffer, conversion, storedZero);
        tokenLength = storedZero ? std::strlen(token) : static_cast<std::size_t>(n);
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
    int end = pos;
    while (end < size && !kBareStop.stop[static_cast<unsigned char>(data[end])]) ++end;
    int n = end - pos;
    if (n > kMaxTokenLength) {
        n = kMaxTokenLength;
        ReportParseError(" ReadToken overflow");
    }
    std::memcpy(token, data + pos, static_cast<std::size_t>(n));
    token[n] = '\0';
    buffer.SetReadPos(end);
    tokenLength = static_cast<std::size_t>(n);
    return token;
}

}  // namespace hx
