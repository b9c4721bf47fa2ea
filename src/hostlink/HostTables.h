// The module's copies of the host's function tables, and typed access to the
// entries the library calls (their numbers and signatures: include/HostInterface.h).
#pragma once

#include <type_traits>

#include "HostInterface.h"

namespace hx::host {

extern void* ConsoleInterface[kConsoleEntries];
extern void* ServerEngineFunctions[kServerEntries];
extern void* ClientEngineFunctions[kClientEntries];

// An entry of a connected table as its own signature: Entry<kHostTime>() is a
// HostTimeFn; null while its table is not connected.
template <auto E>
inline EntryType<E> Entry() {
    using Table = decltype(E);
    void* address;
    if constexpr (std::is_same_v<Table, ConsoleEntry>) {
        address = ConsoleInterface[E];
    } else if constexpr (std::is_same_v<Table, ClientEntry>) {
        address = ClientEngineFunctions[E];
    } else {
        static_assert(std::is_same_v<Table, ServerEntry>);
        address = ServerEngineFunctions[E];
    }
    return reinterpret_cast<EntryType<E>>(address);
}

// Copies a host table into the module's storage (null: nothing happens).
void CopyTable(void** destination, const void* source, int entries);

}  // namespace hx::host
