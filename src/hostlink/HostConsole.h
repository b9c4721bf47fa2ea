// Printing on the host console. The format and arguments go to the host
// unchanged; before the console is connected nothing is printed.
#pragma once

#include "hostlink/HostTables.h"

namespace hx {

template <class... Args>
inline void ConsolePrint(const char* format, Args... args) {
    if (auto print = host::Entry<host::kConsolePrint>()) print(format, args...);
}

// The second print, used by a few messages only.
template <class... Args>
inline void ConsolePrintAlt(const char* format, Args... args) {
    if (auto print = host::Entry<host::kConsolePrintAlt>())
        print(format, args...);
}

}  // namespace hx
