/*
 * Holds the module's copies of the host's three function tables, zeroed at start so that entries
 * read null until copied.
 */
#include "hostlink/HostTables.h"

#include <cstring>

namespace hx::host {

void* ConsoleInterface[kConsoleEntries] = {};
void* ServerEngineFunctions[kServerEntries] = {};
void* ClientEngineFunctions[kClientEntries] = {};

void CopyTable(void** destination, const void* source, int entries) {
    if (!source) return;
    std::memcpy(destination, source, sizeof(void*) * static_cast<std::size_t>(entries));
}

}  // namespace hx::host
