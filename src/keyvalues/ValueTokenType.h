// The type a value token gets: an 18-character "0x" text is a 64-bit integer;
// otherwise whatever strtol and strtod make of the whole text decides
// between float, integer and text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "keyvalues/KeyValues.h"

namespace hx {

struct ValueTokenReading {
    KeyValueType type = ValueString;
    std::int32_t intValue = 0;
    float floatValue = 0;
    std::uint64_t uint64Value = 0;
};

// text is zero-terminated at text[length].
ValueTokenReading ReadValueTokenType(const char* text, std::size_t length);

}  // namespace hx
