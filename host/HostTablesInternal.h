// The simulator's table arrays (internal to host/).
#pragma once

#include <array>

namespace hxsim {

inline constexpr int kConsoleTableSize = 7;
inline constexpr int kServerTableSize = 158;
inline constexpr int kClientTableSize = 134;

struct Tables {
    std::array<void*, kConsoleTableSize> console;
    std::array<void*, kServerTableSize> server;
    std::array<void*, kClientTableSize> client;
};

Tables BuildTables();

}  // namespace hxsim
