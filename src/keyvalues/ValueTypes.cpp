#include "keyvalues/ValueTypes.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace hx {
namespace {

// Each character counts without a check: a-f and A-F as 10 to 15, anything
// else as its (signed) code minus '0'.
std::uint64_t ReadHex16(const char* digits) {
    std::uint64_t value = 0;
    for (int i = 0; i < 16; ++i) {
        auto c = static_cast<signed char>(digits[i]);
        std::int64_t digit;
        if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            digit = c - '0';
        value = (value << 4) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

bool IsPlainNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The C library's reading, for everything the fast path does not cover
// (leading whitespace or '+', hexadecimal floats, inf and nan).
ValueReading ReadWithCLibrary(const char* text, const char* end) {
    ValueReading r;
    errno = 0;
    char* e1 = nullptr;
    long asLong = std::strtol(text, &e1, 10);
    bool overflow = errno == ERANGE || asLong < INT_MIN || asLong > INT_MAX;
    char* e2 = nullptr;
    double asDouble = std::strtod(text, &e2);
    if (e2 > e1 && e2 == end) {
        r.type = ValueFloat;
        r.floatValue = static_cast<float>(asDouble);
    } else if (e1 == end && !overflow) {
        r.type = ValueInt;
        r.intValue = static_cast<std::int32_t>(asLong);
    }
    return r;
}

}  // namespace

ValueReading ReadValueType(const char* text, std::size_t length) {
    ValueReading r;
    if (length == 0) return r;
    if (length == 18 && text[0] == '0' && text[1] == 'x') {
        r.type = ValueUInt64;
        r.uint64Value = ReadHex16(text + 2);
        return r;
    }
    const char* end = text + length;

    // Text that neither strtol nor strtod can start on (not whitespace, a
    // sign, a digit, '.', or the i or n of inf and nan) reads as nothing.
    char first = text[0];
    bool numberStart = (first >= '0' && first <= '9') || first == '-' || first == '+' ||
                       first == '.' || first == ' ' || (first >= 9 && first <= 13) ||
                       first == 'i' || first == 'I' || first == 'n' || first == 'N';
    if (!numberStart) return r;
    if (first == 'i' || first == 'I' || first == 'n' || first == 'N') {
        // Only "inf", "infinity" and "nan" forms start a reading there.
        auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        bool special = length >= 3 && ((lower(text[0]) == 'i' && lower(text[1]) == 'n' && lower(text[2]) == 'f') ||
                                       (lower(text[0]) == 'n' && lower(text[1]) == 'a' && lower(text[2]) == 'n'));
        return special ? ReadWithCLibrary(text, end) : r;
    }

    // Fast path: plain decimal text, where strtol and strtod agree with
    // from_chars on where each reading ends.
    bool plain = (first >= '0' && first <= '9') || first == '-' || first == '.';
    for (const char* p = text; plain && p != end; ++p) plain = IsPlainNumberChar(*p);
    if (!plain) return ReadWithCLibrary(text, end);

    const char* e1 = text;
    if (*e1 == '-') ++e1;
    const char* digits = e1;
    while (e1 != end && *e1 >= '0' && *e1 <= '9') ++e1;
    if (e1 == digits) e1 = text;  // no digits: no conversion

    if (e1 == end) {
        // A whole integer; strtod cannot read further than strtol here.
        std::int32_t value = 0;
        auto [ptr, ec] = std::from_chars(text, end, value);
        if (ec == std::errc() && ptr == end) {
            r.type = ValueInt;
            r.intValue = value;
        }
        return r;
    }

    double asDouble = 0;
    auto [e2, ec] = std::from_chars(text, end, asDouble, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return r;  // strtod reads nothing either
    if (e2 > e1 && e2 == end) {
        if (ec == std::errc::result_out_of_range) return ReadWithCLibrary(text, end);
        r.type = ValueFloat;
        r.floatValue = static_cast<float>(asDouble);
    }
    return r;
}

}  // namespace hx
