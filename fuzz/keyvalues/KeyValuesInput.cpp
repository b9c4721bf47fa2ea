#include "keyvalues/KeyValuesInput.h"

#include <cstdarg>
#include <optional>

#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "hostlink/HostTables.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"
#include "support/ConsoleArguments.h"
#include "support/MemoryFileSystem.h"

namespace hxfuzz {
namespace {

constexpr const char* kSelf = "scripts/fuzz.txt";

MemoryFileSystem* g_Files = nullptr;
KeptTrees g_Kept;

// The console reads every argument of every message, so a bad one shows up
// here (the check makes the reads AddressSanitizer sees; the argument list
// itself needs no frame of its own).
__attribute__((no_sanitize("address"))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CheckConsoleArguments(format, args);
    va_end(args);
}

void* g_ConsoleTable[hx::host::kConsoleEntries] = {};

// The string table lives across inputs: what a parse gives does not depend
// on which names are already interned, only on the table having room, and
// it is rebuilt once it holds a MiB (an input is at most 1 MiB, so no input
// can find it fuller than a fresh table plus its own names). Building it
// for every input cost more than parsing a small one.
std::optional<hx::KeyValuesRuntime> g_KeyValues;
constexpr std::size_t kFreshTableAfter = 1u << 20;
constexpr std::size_t kLargestInput = 1u << 20;

}  // namespace

void SetUpKeyValuesInputs(KeptTrees kept) {
    g_Kept = kept;
    g_ConsoleTable[hx::host::kConsolePrint] = reinterpret_cast<void*>(&Print);
    g_ConsoleTable[hx::host::kConsolePrintAlt] = reinterpret_cast<void*>(&Print);
    hx::CHXShared().ConnectConsole(g_ConsoleTable);

    g_Files = new MemoryFileSystem;
    g_Files->Set("scripts/inc.txt",
                 "\"included\" { \"attn\" \"0.8\" #include \"fuzz.txt\" }\n#include \"sub/more.txt\"\n");
    g_Files->Set("scripts/base.txt",
                 "defaults { vol 1 pitch_min 95 clips { wave a.wav } #base \"inc.txt\" }\nother { }\n");
    g_Files->Set("scripts/sub/more.txt", "more { #include \"../fuzz.txt\" deep { x 0x00000000000000FF } }\n");
    g_Files->Set("scripts/bad.txt", "bad { key }\n");
    g_Files->Set("scripts/empty.txt", "");
    hx::fs::UseFileSystem(g_Files);
}

bool ParseKeyValuesInput(const std::uint8_t* data, std::size_t size, ParsedInput& input) {
    if (size > kLargestInput) return false;
    int budget = -1;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xFE) {
        budget = data[2];
        data += 3;
        size -= 3;
    }
    if (size == 0) return false;
    const bool fromBuffer = (data[0] & 1) != 0;
    ++data;
    --size;
    if (!g_KeyValues || hx::KeyValuesSystem().Strings().Used() > kFreshTableAfter) {
        if (g_KeyValues && g_Kept.drop) g_Kept.drop();
        g_KeyValues.reset();
        g_KeyValues.emplace();
        if (g_Kept.build) g_Kept.build();
    }
    input.text.assign(reinterpret_cast<const char*>(data), size);
    g_Files->Set(kSelf, input.text);
    // Interning allocates neither nodes nor values, so what the budget
    // allows does not depend on the names already in the table.
    hx::KeyValuesSystem().FailAllocationsAfter(budget);

    input.tree = new hx::KeyValues("root");
    hx::ParseState state;
    if (input.tree && fromBuffer) {
        input.tree->SetUsesEscapes(true);
        hx::TextBuffer buffer(input.text.data(), static_cast<int>(input.text.size()));
        input.tree->LoadFromBuffer(kSelf, buffer, state);
    } else if (input.tree) {
        input.tree->LoadFile(kSelf, state);
    }
    if (state.m_Errors.m_Depth != 0 || g_Files->OpenHandles() != 0) __builtin_trap();
    return true;
}

void EndKeyValuesInput(KeptCounts kept) {
    hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    system.FailAllocationsAfter(-1);
    if (system.LiveNodes() != kept.nodes || system.LivePooledValues() != kept.pooledValues) __builtin_trap();
}

}  // namespace hxfuzz
