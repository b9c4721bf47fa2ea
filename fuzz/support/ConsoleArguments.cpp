#include "support/ConsoleArguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hxfuzz {
namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A length handed to nothing the compiler can see through, so the read
// that gave it stays.
inline void Keep(std::size_t length) { __asm__ volatile("" : : "r"(length)); }

// Reads the text argument as %s would: to its terminator, or to at most
// precision bytes when one is given.
void ReadText(const char* text, int precision) {
    if (!text) return;  // printed as "(null)" by the C library
    if (precision >= 0)
        Keep(::strnlen(text, static_cast<std::size_t>(precision)));
    else
        Keep(std::strlen(text));
}

// Walks one message; false when it meets a conversion it does not take.
__attribute__((no_sanitize("address"))) bool Walk(const char* format, va_list args) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (IsFlag(*p)) ++p;
        if (*p == '*') {
            (void)va_arg(args, int);
            ++p;
        } else {
            while (IsDigit(*p)) ++p;
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (IsDigit(*p)) precision = precision * 10 + (*p++ - '0');
            }
        }
        // The length modifier decides the integer argument's type.
        char length = 0;
        for (;; ++p) {
            if (*p == 'h') continue;
            if (*p == 'l') {
                length = length == 'l' ? 'q' : 'l';
                continue;
            }
            if (*p == 'q' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') {
                length = *p;
                continue;
            }
            break;
        }
        switch (*p) {
            case 's':
                if (length) return false;
                ReadText(va_arg(args, const char*), precision);
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            case 'c':
                switch (length) {
                    case 0: (void)va_arg(args, int); break;
                    case 'l': (void)va_arg(args, long); break;
                    case 'q': (void)va_arg(args, long long); break;
                    case 'z': (void)va_arg(args, std::size_t); break;
                    case 'j': (void)va_arg(args, std::intmax_t); break;
                    case 't': (void)va_arg(args, std::ptrdiff_t); break;
                    default: return false;
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (length == 'L')
                    (void)va_arg(args, long double);
                else if (length == 0 || length == 'l')
                    (void)va_arg(args, double);
                else
                    return false;
                break;
            case 'p':
                if (length) return false;
                (void)va_arg(args, void*);
                break;
            default:
                return false;
        }
    }
    return true;
}

// Out of line: its buffer would otherwise be set up for every message.
[[gnu::noinline]] void Format(const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
}

}  // namespace

// Without AddressSanitizer's instrumentation: it would give every message's
// argument lists a frame of their own. The checks are the C library calls,
// which it intercepts wherever they are made from.
__attribute__((no_sanitize("address"))) void CheckConsoleArguments(const char* format, va_list args) {
    if (!format) __builtin_trap();
    va_list walked;
    va_copy(walked, args);
    bool known = Walk(format, walked);
    va_end(walked);
    if (known) return;
    va_list formatted;
    va_copy(formatted, args);
    Format(format, formatted);
    va_end(formatted);
}

}  // namespace hxfuzz
