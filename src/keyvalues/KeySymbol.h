// Interned key names: a symbol is the byte offset of the name's text in the
// string arena of the key-values system.
#pragma once

#include <cstdint>

namespace hx {

using KeySymbol = std::int32_t;
inline constexpr KeySymbol InvalidKeySymbol = -1;

}  // namespace hx
