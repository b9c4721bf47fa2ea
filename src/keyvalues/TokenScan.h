// The tokenizer's scans over the text: where whitespace ends, where a plain
// quoted token ends, how far a bare token runs. Inline, because the parser
// takes most tokens through them without a call (ParseCursor::ReadToken).
#pragma once

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "keyvalues/TextBuffer.h"

namespace hx {

inline constexpr int kTokenBufferSize = 32768;
inline constexpr int kMaxTokenLength = kTokenBufferSize - 1;

namespace token_scan {

// The first byte in [p, end) equal to a or b, or end.
inline const char* FindEither(const char* p, const char* end, char a, char b) {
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

#if defined(__SSE2__)
// One bit for each of 16 bytes that is not whitespace.
inline unsigned NonBlankMask(__m128i bytes) {
    const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8(9));  // 9 to 13 become 0 to 4
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8(4)), fromTab);
    const __m128i blank = _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
    return static_cast<unsigned>(~_mm_movemask_epi8(blank)) & 0xFFFFu;
}
#endif

// The first byte at or after pos that is not whitespace, or size.
inline int SkipSpaces(const char* data, int pos, int size) {
#if defined(__SSE2__)
    while (size - pos >= 16) {
        unsigned other = NonBlankMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos)));
        if (other) return pos + __builtin_ctz(other);
        pos += 16;
    }
#endif
    while (pos < size && IsKeyValuesSpace(static_cast<unsigned char>(data[pos]))) ++pos;
    return pos;
}

// The first byte at or after pos that ends a bare token (0, the quote,
// braces, "=", whitespace), found 16 bytes at a time; within the last 15
// bytes of the data, the position the caller goes on from byte by byte.
inline int SkipBareRuns(const char* data, int pos, int size) {
#if defined(__SSE2__)
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i four = _mm_set1_epi8(4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i equals = _mm_set1_epi8('=');
    while (size - pos >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        __m128i fromTab = _mm_sub_epi8(bytes, nine);  // 9 to 13 become 0 to 4
        __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab);
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, space)));
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, equals)));
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)));
        if (int mask = _mm_movemask_epi8(stop)) return pos + __builtin_ctz(static_cast<unsigned>(mask));
        pos += 16;
    }
#else
    (void)data;
    (void)size;
#endif
    return pos;
}

// The quote and the escape bytes of the two conversions, as constants the
// scans below can take in place of bytes read from a conversion.
using QuoteByte = std::integral_constant<char, '"'>;
using NoEscapeByte = std::integral_constant<char, '\x7f'>;

// A quoted token read in one pass when it has no escape byte and is not cut:
// 16 bytes at a time are copied to token (kTokenBufferSize bytes) while they
// are searched for the closing quote. Returns the token's length, or -1 when
// the general reading must take it (an escape byte, a 0 byte, the end of the
// data, or no room). Delimiter and Escape are char or a constant of it.
template <class Delimiter, class Escape>
inline int ReadPlainQuoted(char* token, const char* start, const char* end, Delimiter delimiter, Escape escape) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8(delimiter);
    const __m128i escapeByte = _mm_set1_epi8(escape);
    const __m128i zero = _mm_setzero_si128();
    int n = 0;
    while (end - (start + n) >= 16 && n + 16 <= kTokenBufferSize) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(token + n), bytes);
        __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, escapeByte));
        int mask = _mm_movemask_epi8(_mm_or_si128(stop, _mm_cmpeq_epi8(bytes, zero)));
        if (mask) {
            int length = n + __builtin_ctz(static_cast<unsigned>(mask));
            if (start[length] != delimiter || length > kMaxTokenLength) return -1;
            token[length] = '\0';
            return length;
        }
        n += 16;
    }
#endif
    const char* hit = start;
    while (hit != end && *hit != delimiter && *hit != escape && *hit != '\0') ++hit;
    if (hit == end || *hit != delimiter || hit - start > kMaxTokenLength) return -1;
    auto length = static_cast<int>(hit - start);
    std::memcpy(token, start, static_cast<std::size_t>(length));
    token[length] = '\0';
    return length;
}

#if defined(__SSE2__)
// Whitespace and a whole plain quoted token of the no-escape conversion
// within the 16 bytes at pos (which must all be data), in one pass: the
// window is stored so that its bytes after the opening quote land at token,
// which must have 16 bytes of room before it. Returns the token's length and
// sets end to the position after its closing quote, or -1 when the window
// holds no such token; end is then the first byte that is not whitespace,
// or -1 when the window is all whitespace.
inline int ReadShortQuoted(char* token, const char* data, int pos, int& end) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const unsigned other = NonBlankMask(bytes);
    end = -1;
    if (!other) return -1;
    const int open = __builtin_ctz(other);
    end = pos + open;
    if (data[pos + open] != QuoteByte::value) return -1;
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(QuoteByte::value)),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(NoEscapeByte::value)));
    unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(stop, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))));
    stops &= ~((2u << open) - 1);  // beyond the opening quote
    if (!stops) return -1;
    const int close = __builtin_ctz(stops);
    if (data[pos + close] != QuoteByte::value) return -1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(token - open - 1), bytes);
    const int length = close - open - 1;
    token[length] = '\0';
    end = pos + close + 1;
    return length;
}
#endif

}  // namespace token_scan
}  // namespace hx
