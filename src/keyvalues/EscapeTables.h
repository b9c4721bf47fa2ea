// The two escape conversions of quoted tokens, built at module load: C-string
// (backslash escapes) and no-escape (which every parse in this system uses).
#pragma once

#include <cstdint>

#include "hostlink/ModuleObject.h"

namespace hx {

class CUtlCharConversion {
public:
    struct Replacement {
        int length;
        const char* text;
    };
    struct Entry {
        unsigned char character;
        const char* escaped;
    };

    // Decodes the text after an escape byte; consumed gets the bytes used.
    virtual unsigned char DecodeEscape(const char* text, int* consumed) const = 0;

    unsigned char EscapeChar() const { return m_EscapeChar; }
    const char* Delimiter() const { return m_Delimiter; }
    int DelimiterLength() const { return m_DelimiterLength; }
    int Count() const { return m_Count; }
    int MaxReplacementLength() const { return m_MaxReplacementLength; }
    const Replacement& ReplacementOf(unsigned char c) const { return m_Replacements[c]; }
    unsigned char EscapedChar(int i) const { return m_EscapedChars[i]; }

protected:
    CUtlCharConversion(unsigned char escapeChar, const char* delimiter, const Entry* entries,
                       int count);
    ~CUtlCharConversion() = default;

    unsigned char m_EscapeChar;
    const char* m_Delimiter;
    int m_DelimiterLength;
    int m_Count;
    unsigned char m_EscapedChars[256] = {};
    int m_MaxReplacementLength = 0;
    Replacement m_Replacements[256] = {};
};

class CUtlCStringConversion final : public CUtlCharConversion {
public:
    CUtlCStringConversion();
    unsigned char DecodeEscape(const char* text, int* consumed) const override;

private:
    unsigned char m_Decode[256] = {};
};

class CUtlNoEscConversion final : public CUtlCharConversion {
public:
    CUtlNoEscConversion();
    unsigned char DecodeEscape(const char* text, int* consumed) const override;
};

void BuildEscapeTables();
// The conversions; built on first use when the module entry has not run
// (programs that link the parser directly).
const CUtlCharConversion& CStringConversion();
const CUtlCharConversion& NoEscapeConversion();

}  // namespace hx
