#include "hostlink/CHXShared.h"

#include "hostlink/HostConsole.h"
#include "hostlink/HostTables.h"

namespace hx {

// A null table leaves the current copy alone: there is nothing to copy and
// nothing to print through.

void CHXShared::ConnectConsole(void* table) {
    if (!table) return;
    host::CopyTable(host::ConsoleInterface, table, host::kConsoleEntries);
    // Printed through the table just given, which is now also our copy.
    auto print = reinterpret_cast<host::PrintFn>(static_cast<void**>(table)[host::kConsolePrint]);
    if (print) print("\n\nConsole Interface Connected\n");
}

void CHXShared::ConnectServerEngine(void* table) {
    if (!table) return;
    host::CopyTable(host::ServerEngineFunctions, table, host::kServerEntries);
    ConsolePrint("\n\nServer Engine Interface Connected\n");
}

void CHXShared::ConnectClientEngine(void* table) {
    if (!table) return;
    host::CopyTable(host::ClientEngineFunctions, table, host::kClientEntries);
    ConsolePrint("\n\nClient Engine Interface Connected\n");
}

}  // namespace hx
