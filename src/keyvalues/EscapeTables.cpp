/*
 * Builds two character conversions, one for C-style backslash escapes and one that decodes no
 * escapes, and hands them out by reference. The base constructor fills the replacement for each
 * character, and the derived classes add the decoding. Both objects sit in static storage, built
 * together by BuildEscapeTables or singly on first request.
 */
#include "keyvalues/EscapeTables.h"

#include <cstring>

namespace hx {
namespace {

constexpr CUtlCharConversion::Entry kCStringEntries[] = {
    {'\n', "n"}, {'\t', "t"}, {'\v', "v"}, {'\b', "b"},  {'\r', "r"}, {'\f', "f"},
    {'\a', "a"}, {'\\', "\\"}, {'?', "?"}, {'\'', "'"}, {'"', "\""},
};
constexpr CUtlCharConversion::Entry kNoEscEntries[] = {{0x7F, ""}};

// constinit rules out dynamic initialisation, so Live() is already valid when another static's
// constructor asks for a conversion.
constinit ModuleObject<CUtlCStringConversion> g_CStringConversion;
constinit ModuleObject<CUtlNoEscConversion> g_NoEscConversion;

}  // namespace

CUtlCharConversion::CUtlCharConversion(unsigned char escapeChar, const char* delimiter,
                                       const Entry* entries, int count)
    : m_EscapeChar(escapeChar),
      m_Delimiter(delimiter),
      m_DelimiterLength(static_cast<int>(std::strlen(delimiter))),
      m_Count(count) {
    for (int i = 0; i < count; ++i) {
        m_EscapedChars[i] = entries[i].character;
        Replacement& r = m_Replacements[entries[i].character];
        r.text = entries[i].escaped;
        r.length = static_cast<int>(std::strlen(entries[i].escaped));
        if (r.length > m_MaxReplacementLength) m_MaxReplacementLength = r.length;
    }
}

CUtlCStringConversion::CUtlCStringConversion()
    : CUtlCharConversion('\\', "\"", kCStringEntries,
                         static_cast<int>(sizeof kCStringEntries / sizeof kCStringEntries[0])) {
    // The reverse mapping, keyed by the character after the backslash: 'n' gives a newline. Only
    // the first byte of each replacement counts, so these must stay one character long and
    // distinct.
    for (const Entry& entry : kCStringEntries)
        m_Decode[static_cast<unsigned char>(entry.escaped[0])] = entry.character;
}

unsigned char CUtlCStringConversion::DecodeEscape(const char* text, int* consumed) const {
    // 0 stands for an unknown escape and consumes nothing, so no entry can decode to a zero byte.
    unsigned char d = m_Decode[static_cast<unsigned char>(text[0])];
    *consumed = d ? 1 : 0;
    return d;
}

CUtlNoEscConversion::CUtlNoEscConversion() : CUtlCharConversion(0x7F, "\"", kNoEscEntries, 1) {}

unsigned char CUtlNoEscConversion::DecodeEscape(const char*, int* consumed) const {
    *consumed = 0;
    return 0;
}

void BuildEscapeTables() {
    g_CStringConversion.Construct();
    g_NoEscConversion.Construct();
}

const CUtlCharConversion& CStringConversion() {
    // Construct destroys a live object first, so without this check each call would rebuild the
    // table under references already handed out.
    if (!g_CStringConversion.Live()) g_CStringConversion.Construct();
    return g_CStringConversion.Get();
}

const CUtlCharConversion& NoEscapeConversion() {
    if (!g_NoEscConversion.Live()) g_NoEscConversion.Construct();
    return g_NoEscConversion.Get();
}

}  // namespace hx
