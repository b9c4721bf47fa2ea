// Arbitrary bytes through the key-values parser (see KeyValuesInput.h for
// how an input is read); the tree is destroyed, nothing may be left, and
// every word of the input is typed as the C library would type it.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesInput.h"
#include "keyvalues/ValueTokenType.h"

namespace {

// The value type rule written out with the C library, against which the
// parser's fast paths are checked on every word of the input.
void CheckValueType(const std::string& v) {
    if (v.empty() || (v.size() == 18 && v[0] == '0' && v[1] == 'x')) return;
    char* e1 = nullptr;
    char* e2 = nullptr;
    errno = 0;
    long asLong = std::strtol(v.c_str(), &e1, 10);
    bool overflow = errno == ERANGE || asLong < INT_MIN || asLong > INT_MAX;
    double asDouble = std::strtod(v.c_str(), &e2);
    const char* end = v.c_str() + v.size();
    hx::ValueTokenReading got = hx::ReadValueTokenType(v.c_str(), v.size());
    if (e2 > e1 && e2 == end) {
        float want = static_cast<float>(asDouble);
        if (got.type != hx::ValueFloat) __builtin_trap();
        if (!(std::isnan(want) && std::isnan(got.floatValue)) && std::memcmp(&want, &got.floatValue, sizeof want) != 0)
            __builtin_trap();
    } else if (e1 == end && !overflow) {
        if (got.type != hx::ValueInt || got.intValue != static_cast<int>(asLong)) __builtin_trap();
    } else if (got.type != hx::ValueString) {
        __builtin_trap();
    }
}

// Bytes that end a word of the input for the check (a 0 byte does not).
struct WordEnds {
    bool end[256];
    constexpr WordEnds() : end() {
        for (unsigned char c : {' ', '\n', '\t', '\r', '{', '}', '"'}) end[c] = true;
    }
};
constexpr WordEnds kWordEnds;

void CheckValueTypes(const std::string& text) {
    std::size_t start = 0;
    int words = 0;
    std::string word;  // one buffer for every word
    while (start < text.size() && words < 64) {
        std::size_t end = start;
        while (end < text.size() && !kWordEnds.end[static_cast<unsigned char>(text[end])]) ++end;
        word.assign(text, start, end - start);
        if (word.find('\0') == std::string::npos) CheckValueType(word);
        start = end + 1;
        ++words;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hxfuzz::SetUpKeyValuesInputs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::ParsedInput input;
    if (!hxfuzz::ParseKeyValuesInput(data, size, input)) return -1;
    if (input.tree) input.tree->Destroy();
    hxfuzz::EndKeyValuesInput();
    CheckValueTypes(input.text);
    return 0;
}
