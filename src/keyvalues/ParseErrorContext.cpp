/*
 * Prints a parse error with the path of keys that led to it, marks the shared record that
 * LoadFromBuffer consults for its result, and tells the observer if one is attached.
 */
#include "keyvalues/ParseErrorContext.h"

#include "hostlink/HostConsole.h"
#include "keyvalues/KeyValuesSystem.h"

namespace hx {

constinit ParseErrorContext g_ParseErrorContext;

void ReportParseError(const char* message) {
    ParseErrorContext& context = g_ParseErrorContext;
    ConsolePrint("KeyValues Error: %s in file %s\n", message, context.m_FileName);
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    // Entries at or beyond the current depth belong to blocks already closed.
    for (int i = 0; i < context.m_MaxIndex; ++i) {
        // The depth counts on past the 64 stored entries, so indexes without a slot are skipped,
        // as are slots blanked while no key is being read.
        if (i >= kKeyStackEntries || context.m_KeyStack[i] == InvalidKeySymbol) continue;
        const char* name = system ? system->SymbolText(context.m_KeyStack[i]) : "";
        ConsolePrint(i < context.m_Depth ? "%s, " : "(*%s*), ", name);
    }
    ConsolePrint("\n");
    context.m_Reported = true;
    if (context.m_Observer) context.m_Observer->ErrorReported(message, context.Position());
}

}  // namespace hx
