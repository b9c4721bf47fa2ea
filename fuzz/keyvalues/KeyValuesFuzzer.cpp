// Arbitrary bytes through the key-values parser, as the file
// "scripts/fuzz.txt" of a small in-memory file system in which "#include"
// and "#base" can reach the file itself, files that lead back to it, a file
// in a subfolder, a file with an error, and a missing file. Every tree is
// then read, copied, merged and destroyed.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "support/ConsoleArguments.h"
#include "support/MemoryFileSystem.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "hostlink/HostTables.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/ParseErrorContext.h"
#include "keyvalues/TextBuffer.h"
#include "keyvalues/ValueTokenType.h"

namespace {

constexpr const char* kSelf = "scripts/fuzz.txt";

hxfuzz::MemoryFileSystem* g_Files = nullptr;

// The console reads every argument of every message, so a bad one shows up
// here (the check makes the reads AddressSanitizer sees; the argument list
// itself needs no frame of its own).
__attribute__((no_sanitize("address"))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    hxfuzz::CheckConsoleArguments(format, args);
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

void ReadEverything(hx::KeyValues* node, int depth) {
    for (; node; node = node->NextSibling()) {
        const char* name = node->KeyName();  // interned: never moves
        hx::ReadInt(node, nullptr, 1);
        hx::ReadFloat(node, nullptr, 1.0f);
        const char* text = node->ReadString(nullptr, "fallback");
        if (text) (void)std::strlen(text);
        hx::LookupKey(node, name);
        hx::ReadString(node, "a/b", "x");
        if (depth < 200) ReadEverything(node->FirstChild(), depth + 1);
    }
}

// The value type rule written out with the C library, against which the
// parser's fast paths are checked on every word of the input.
void CheckValueType(const std::string& v) {
    if (v.empty() || (v.size() == 18 && v[0] == '0' && v[1] == 'x')) return;
    char* e1 = nullptr;
    char* e2 = nullptr;
    errno = 0;
    long asLong = std::strtol(v.c_str(), &e1, 10);
    bool overflow = errno == ERANGE || asLong < INT_MIN || asLong > INT_MAX;
    double asDouble = std::strtod(v.c_str(), &e2);
    const char* end = v.c_str() + v.size();
    hx::ValueTokenReading got = hx::ReadValueTokenType(v.c_str(), v.size());
    if (e2 > e1 && e2 == end) {
        float want = static_cast<float>(asDouble);
        if (got.type != hx::ValueFloat) __builtin_trap();
        if (!(std::isnan(want) && std::isnan(got.floatValue)) && std::memcmp(&want, &got.floatValue, sizeof want) != 0)
            __builtin_trap();
    } else if (e1 == end && !overflow) {
        if (got.type != hx::ValueInt || got.intValue != static_cast<int>(asLong)) __builtin_trap();
    } else if (got.type != hx::ValueString) {
        __builtin_trap();
    }
}

// Bytes that end a word of the input for the check (a 0 byte does not).
struct WordEnds {
    bool end[256];
    constexpr WordEnds() : end() {
        for (unsigned char c : {' ', '\n', '\t', '\r', '{', '}', '"'}) end[c] = true;
    }
};
constexpr WordEnds kWordEnds;

void CheckValueTypes(const std::string& text) {
    std::size_t start = 0;
    int words = 0;
    std::string word;  // one buffer for every word
    while (start < text.size() && words < 64) {
        std::size_t end = start;
        while (end < text.size() && !kWordEnds.end[static_cast<unsigned char>(text[end])]) ++end;
        word.assign(text, start, end - start);
        if (word.find('\0') == std::string::npos) CheckValueType(word);
        start = end + 1;
        ++words;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_ConsoleTable[hx::host::kConsolePrint] = reinterpret_cast<void*>(&Print);
    g_ConsoleTable[hx::host::kConsolePrintAlt] = reinterpret_cast<void*>(&Print);
    hx::CHXShared().ConnectConsole(g_ConsoleTable);

    g_Files = new hxfuzz::MemoryFileSystem;
    g_Files->Set("scripts/inc.txt",
                 "\"included\" { \"attn\" \"0.8\" #include \"fuzz.txt\" }\n#include \"sub/more.txt\"\n");
    g_Files->Set("scripts/base.txt",
                 "defaults { vol 1 pitch_min 95 clips { wave a.wav } #base \"inc.txt\" }\nother { }\n");
    g_Files->Set("scripts/sub/more.txt", "more { #include \"../fuzz.txt\" deep { x 0x00000000000000FF } }\n");
    g_Files->Set("scripts/bad.txt", "bad { key }\n");
    g_Files->Set("scripts/empty.txt", "");
    hx::fs::UseFileSystem(g_Files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return -1;
    // Inputs that start with FF FE n run out of memory after n node or value
    // allocations. Interning allocates neither, so the count does not depend
    // on the names already in the table.
    int budget = -1;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xFE) {
        budget = data[2];
        data += 3;
        size -= 3;
    }
    if (!g_KeyValues || hx::KeyValuesSystem().Strings().Used() > kFreshTableAfter) {
        g_KeyValues.reset();
        g_KeyValues.emplace();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    g_Files->Set(kSelf, text);
    hx::KeyValuesSystem().FailAllocationsAfter(budget);

    // Through the file system, as scripts are loaded...
    auto* fromFile = new hx::KeyValues("root");
    if (fromFile) fromFile->LoadFile(kSelf);
    // ...and straight from the bytes (0 bytes included) with escapes on.
    auto* fromBuffer = new hx::KeyValues("root");
    if (fromBuffer) {
        fromBuffer->SetUsesEscapes(true);
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        fromBuffer->LoadFromBuffer(kSelf, buffer);
    }

    if (hx::g_ParseErrorContext.m_Depth != 0 || g_Files->OpenHandles() != 0) __builtin_trap();

    if (fromFile) ReadEverything(fromFile, 0);
    if (hx::KeyValues* copy = fromBuffer ? fromBuffer->CloneTree() : nullptr) {
        if (fromFile) copy->MergeMissing(fromFile);
        ReadEverything(copy, 0);
        copy->Destroy();
    }
    if (fromFile) fromFile->Destroy();
    if (fromBuffer) fromBuffer->Destroy();
    hx::KeyValuesSystem().FailAllocationsAfter(-1);
    if (hx::KeyValuesSystem().LiveNodes() != 0) __builtin_trap();
    CheckValueTypes(text);
    return 0;
}
