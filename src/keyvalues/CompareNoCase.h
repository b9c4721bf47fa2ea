// Byte-string comparison that folds only 'A' to 'Z'.
#pragma once

namespace hx {

// 0 when equal, negative when a sorts first, positive otherwise. The same
// pointer gives 0, a null a -1 and a null b 1.
int CompareNoCase(const char* a, const char* b);

inline unsigned char FoldAsciiUpper(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace hx
