// The type of a value token against the rule written out with the C
// library: whatever fast paths the reading takes, strtol and strtod decide.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "keyvalues/ValueTokenType.h"

namespace {

// Holds the type and value read from a token to a slow reference written with strtol and strtod.
// The reference takes an 18-character 0x form first, then a float where strtod reads further than
// strtol and to the end, then an integer that fits 32 bits; anything else keeps the default type.
// One helper compares the two readings, by type and then by the field that type uses. It is fed a
// list of edge cases and then random tokens.
hx::ValueTokenReading Reference(const std::string& v) {
    hx::ValueTokenReading r;
    if (v.empty()) return r;
    if (v.size() == 18 && v[0] == '0' && v[1] == 'x') {
        r.type = hx::ValueUInt64;
        for (int i = 2; i < 18; ++i) {
            auto c = static_cast<signed char>(v[static_cast<std::size_t>(i)]);
            std::int64_t d = (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - '0';
            // Characters outside the hex range are not refused but enter as their distance from
            // '0': a final g is 103 - 48 = 55, so 0x000000000000001g gives 16 + 55 = 71. Bytes
            // above 127 are negative and wrap in the unsigned sum.
            r.uint64Value = (r.uint64Value << 4) + static_cast<std::uint64_t>(d);
        }
        return r;
    }
    const char* text = v.c_str();
    const char* end = text + v.size();
    char* e1 = nullptr;
    char* e2 = nullptr;
    errno = 0;
    long asLong = std::strtol(text, &e1, 10);
    // Taken before strtod runs, which may set errno too, as for 1e400. The INT limits matter where
    // long has 64 bits and 2147483648 raises no error.
    bool overflow = errno == ERANGE || asLong < INT_MIN || asLong > INT_MAX;
    double asDouble = std::strtod(text, &e2);
    // For 1.5 the ends are 1 and 3, a float; for 12 both are 2, an integer. 2147483648 has equal
    // ends but overflows, so it is neither.
    if (e2 > e1 && e2 == end) {
        r.type = hx::ValueFloat;
        r.floatValue = static_cast<float>(asDouble);
    } else if (e1 == end && !overflow) {
        r.type = hx::ValueInt;
        r.intValue = static_cast<std::int32_t>(asLong);
    }
    return r;
}

void ExpectSame(const std::string& v) {
    hx::ValueTokenReading got = hx::ReadValueTokenType(v.c_str(), v.size());
    hx::ValueTokenReading want = Reference(v);
    ASSERT_EQ(got.type, want.type) << "[" << v << "]";
    if (want.type == hx::ValueInt) {
        ASSERT_EQ(got.intValue, want.intValue) << v;
    }
    if (want.type == hx::ValueUInt64) {
        ASSERT_EQ(got.uint64Value, want.uint64Value) << v;
    }
    if (want.type == hx::ValueFloat) {
        if (std::isnan(want.floatValue)) {
            ASSERT_TRUE(std::isnan(got.floatValue)) << v;
        } else {
            // Comparing bytes tells -0.0 from 0.0, which == would take as equal.
            ASSERT_EQ(std::memcmp(&got.floatValue, &want.floatValue, sizeof(float)), 0)
                << v << ": " << got.floatValue << " vs " << want.floatValue;
        }
    }
}

TEST(ValueTokenType, MatchTheCLibraryOnChosenTokens) {
    for (const char* v :
         {"0", "-0", "-0.0", "12", "007", "-7", "2147483647", "2147483648", "-2147483648", "-2147483649",
          "999999999999999", "9999999999999999", "1.5", "1.", ".5", "-.5", "-", ".", "+", "+5", "+.5",
          " 12", "\t1.5", " ", "1e3", "1E-2", "1e", "1e+", "1e400", "1e-400", "-1e-400", "4.9e-324",
          "1.17549435e-38", "3.4028235e38", "3.4028236e38", "0.1", "0.30000000000000004",
          "123456789012345.6", "1234567890.12345", "0.000000000000001", "0x1A", "0X1a", "0x1p3",
          "0x.8", "0x", "inf", "-inf", "+INF", "Infinity", "infinit", "nan", "NAN(123)", "nan(",
          "items/pickup.wav", "npc/step.wav", "info", "12abc", "1.5.3", "12-3", "--5", "0x00000000000000FF",
          "0xffffffffffffffff", "0X00000000000000FF", "0x000000000000001g", "0x0000000000000\xff\xff\xff",
          "1,5", "\xc3\xa9", "1.0000000596046448", "1.0000000596046449", "16777217", "0.8", "95"}) {
        ExpectSame(v);
    }
}

TEST(ValueTokenType, MatchTheCLibraryOnRandomTokens) {
    std::mt19937 random(7);
    const std::string alphabet = "0123456789000111.-+eExXpPinfaINFAN \t";
    for (int i = 0; i < 200000; ++i) {
        std::size_t length = 1 + random() % 20;
        std::string v;
        for (std::size_t k = 0; k < length; ++k) v += alphabet[random() % alphabet.size()];
        ExpectSame(v);
        // Mostly plain decimals, where the fast paths are.
        std::string d = random() % 2 ? "-" : "";
        std::size_t digits = 1 + random() % 17;
        // Ranges from 0 to digits + 1, and k never reaches the last two values: with 3 digits, a
        // dot of 3 or 4 gives a number without a point.
        std::size_t dot = random() % (digits + 2);
        for (std::size_t k = 0; k < digits; ++k) {
            if (k == dot) d += '.';
            d += static_cast<char>('0' + random() % 10);
        }
        if (random() % 4 == 0) d += "e" + std::to_string(static_cast<int>(random() % 90) - 45);
        ExpectSame(d);
    }
}

}  // namespace
