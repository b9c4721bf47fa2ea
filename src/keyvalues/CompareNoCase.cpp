#include "keyvalues/CompareNoCase.h"

namespace hx {

int CompareNoCase(const char* a, const char* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        unsigned char x = *p, y = *q;
        if (x != y) {
            if (y == 0) return x;  // b ended first: the byte of a as it is
            int fx = FoldAsciiUpper(x), fy = FoldAsciiUpper(y);
            if (fx != fy) return fx - fy;
        } else if (x == 0) {
            return 0;
        }
    }
}

}  // namespace hx
