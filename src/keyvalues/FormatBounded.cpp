#include "keyvalues/FormatBounded.h"

#include <cstdarg>
#include <cstdio>

namespace hx {

int FormatBounded(char* buffer, std::size_t size, const char* format, ...) {
    if (!buffer || size == 0) return -1;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        // vsnprintf already cut the text; a failure may leave it undefined.
        if (written < 0) buffer[0] = '\0';
        buffer[size - 1] = '\0';
        return static_cast<int>(size - 1);
    }
    return written;
}

}  // namespace hx
