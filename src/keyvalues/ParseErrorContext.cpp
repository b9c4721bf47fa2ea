#include "keyvalues/ParseErrorContext.h"

#include <cstring>

#include "hostlink/HostConsole.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/ParseState.h"

namespace hx {

namespace {

// A path entry is printed as "name, " while its block is open and as
// "(*name*), " once closed. Up to eight go to the console in one print:
// each format takes its first n names and printf ignores the rest. A print
// carries names of at most kNamesBytesPerPrint bytes together (a longer
// name goes alone), so a host that formats each print into a buffer of its
// own loses nothing it would not have lost printing the names one by one.
constexpr int kNamesPerPrint = 8;
constexpr std::size_t kNamesBytesPerPrint = 256;
constexpr const char* kOpenFormats[kNamesPerPrint + 1] = {
    "", "%s, ", "%s, %s, ", "%s, %s, %s, ", "%s, %s, %s, %s, ", "%s, %s, %s, %s, %s, ",
    "%s, %s, %s, %s, %s, %s, ", "%s, %s, %s, %s, %s, %s, %s, ", "%s, %s, %s, %s, %s, %s, %s, %s, "};
constexpr const char* kClosedFormats[kNamesPerPrint + 1] = {
    "",
    "(*%s*), ",
    "(*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), (*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), ",
    "(*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), (*%s*), "};

// Prints the named entries of the key stack in [from, to) with formats.
void PrintEntries(const ParseErrorContext& context, const CKeyValuesSystem* system, int from, int to,
                  const char* const (&formats)[kNamesPerPrint + 1]) {
    const char* names[kNamesPerPrint] = {};
    int count = 0;
    std::size_t bytes = 0;
    auto flush = [&] {
        if (count > 0)
            ConsolePrint(formats[count], names[0], names[1], names[2], names[3], names[4], names[5], names[6],
                         names[7]);
        count = 0;
        bytes = 0;
    };
    for (int i = from; i < to; ++i) {
        const KeySymbol symbol = context.m_KeyStack[i];
        if (symbol == InvalidKeySymbol) continue;
        const char* name = system ? system->TextOf(symbol) : "";
        const std::size_t length = std::strlen(name);
        if (count > 0 && bytes + length > kNamesBytesPerPrint) flush();
        names[count++] = name;
        bytes += length;
        if (count == kNamesPerPrint) flush();
    }
    flush();
}

}  // namespace

void ReportParseError(ParseState& state, const char* message) {
    ParseErrorContext& context = state.m_Errors;
    ConsolePrint("KeyValues Error: %s in file %s\n", message, context.m_FileName);
    const CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    // Entries at or beyond the current depth belong to blocks already closed.
    const int end = context.m_MaxIndex < kKeyStackEntries ? context.m_MaxIndex : kKeyStackEntries;
    const int open = context.m_Depth < end ? context.m_Depth : end;
    PrintEntries(context, system, 0, open, kOpenFormats);
    PrintEntries(context, system, open, end, kClosedFormats);
    ConsolePrint("\n");
    context.m_Reported = true;
    if (ParseObserver* observer = state.m_Options.observer) observer->ErrorReported(message, state.Position());
}

}  // namespace hx
