// printf-style formatting into a fixed-size buffer.
#pragma once

#include <cstddef>

namespace hx {

// Output that needs size bytes or more (or a formatting failure) leaves the
// first size - 1 characters and a terminator and gives size - 1; otherwise
// the number of characters written.
int FormatBounded(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace hx
