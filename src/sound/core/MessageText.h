// A text field of a sound message, as a client reads it: up to a byte 0 or
// 255, at most kMessageTextSize - 1 characters. A sender holds to the same
// rule, so that what it writes is what the client reads.
#pragma once

#include <cstring>

namespace hx {

inline constexpr int kMessageTextSize = 2048;  // a client's text buffer, the end mark included

// Whether text reaches a client whole: shorter than the client's buffer and
// without a byte 255, which a client takes for the end of the text.
inline bool TravelsWhole(const char* text) {
    const std::size_t length = std::strlen(text);
    return length < static_cast<std::size_t>(kMessageTextSize) && !std::memchr(text, 255, length);
}

}  // namespace hx
