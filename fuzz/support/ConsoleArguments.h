// What a fuzz target's console does with a message: every argument is taken
// as its conversion says, and every text argument is read to its end, so a
// stale or unterminated text shows up under AddressSanitizer. Formatting
// each message with vsnprintf checked the same and cost more than parsing
// the input: an error prints one line per key of its path.
#pragma once

#include <cstdarg>

namespace hxfuzz {

// Conversions it does not know go through vsnprintf.
void CheckConsoleArguments(const char* format, va_list args);

}  // namespace hxfuzz
