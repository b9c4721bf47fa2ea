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
    // Deep inputs print a long path for every error: the loops test as little
    // as they can per entry.
    const int end = context.m_MaxIndex < kKeyStackEntries ? context.m_MaxIndex : kKeyStackEntries;
    const int open = context.m_Depth < end ? context.m_Depth : end;
    int i = 0;
    for (; i < open; ++i)
        if (KeySymbol symbol = context.m_KeyStack[i]; symbol != InvalidKeySymbol)
            ConsolePrint("%s, ", system ? system->TextOf(symbol) : "");
    for (; i < end; ++i)
        if (KeySymbol symbol = context.m_KeyStack[i]; symbol != InvalidKeySymbol)
            ConsolePrint("(*%s*), ", system ? system->TextOf(symbol) : "");
    ConsolePrint("\n");
    context.m_Reported = true;
    if (context.m_Observer) context.m_Observer->ErrorReported(message, context.Position());
}

}  // namespace hx
