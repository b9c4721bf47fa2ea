/*
 * Notes at construction whether it had to build the string table, and the destructor goes by that
 * flag, so among overlapping runtimes the builder must be destroyed last.
 */
#include "keyvalues/KeyValuesRuntime.h"

#include "hostlink/CHXShared.h"
#include "keyvalues/EscapeTables.h"
#include "keyvalues/KeyValuesSystem.h"

namespace hx {

KeyValuesRuntime::KeyValuesRuntime(void* consoleTable) {
    if (!g_KeyValuesSystem.Live()) {
        g_KeyValuesSystem.Construct();
        m_ownsStringTable = true;
    }
    BuildEscapeTables();
    if (consoleTable) CHXShared().ConnectConsole(consoleTable);
}

KeyValuesRuntime::~KeyValuesRuntime() {
    if (m_ownsStringTable) g_KeyValuesSystem.Destroy();
}

}  // namespace hx
