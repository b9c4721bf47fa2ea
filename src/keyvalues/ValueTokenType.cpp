#include "keyvalues/ValueTokenType.h"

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
ValueTokenReading ReadWithCLibrary(const char* text, const char* end) {
    ValueTokenReading r;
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

ValueTokenReading ReadValueTokenType(const char* text, std::size_t length) {
    ValueTokenReading r;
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

    // Fastest path: -?digits[.digits] with at most 15 digits. Both numbers
    // are exact in a double, so their quotient is the correctly rounded
    // value strtod gives.
    {
        const char* p = text;
        bool negative = *p == '-';
        if (negative) ++p;
        std::uint64_t mantissa = 0;
        int digitCount = 0, fractionDigits = 0;
        bool dot = false;
        for (; p != end; ++p) {
            char c = *p;
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                ++digitCount;
                fractionDigits += dot;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            if (digitCount > 15) break;
        }
        if (p == end && digitCount > 0 && digitCount <= 15) {
            if (!dot) {
                auto value = static_cast<std::int64_t>(mantissa);
                if (negative) value = -value;
                // Beyond 32 bits strtol overflows, and strtod ends where it does.
                if (value >= INT_MIN && value <= INT_MAX) {
                    r.type = ValueInt;
                    r.intValue = static_cast<std::int32_t>(value);
                }
                return r;
            }
            static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            double value = static_cast<double>(mantissa) / kPowers[fractionDigits];
            r.type = ValueFloat;
            r.floatValue = static_cast<float>(negative ? -value : value);
            return r;
        }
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
