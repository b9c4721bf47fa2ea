// Arbitrary bytes through the key-values parser. The first byte chooses
// how the rest is read: even, as the file "scripts/fuzz.txt" of a small
// in-memory file system (the text ends at a 0 byte), as scripts are loaded;
// odd, straight from the bytes, 0 bytes included, with escapes on. In both,
// "#include" and "#base" can reach the file itself, files that lead back to
// it, a file in a subfolder, a file with an error, and a missing file. The
// tree is then copied (the copy must equal it), merged with a fixed tree,
// read and destroyed.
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

// What every parsed tree is merged with: keys it may or may not hold, so
// merging both recurses into blocks and copies whole ones in. Built with
// each string table.
constexpr char kMergedText[] = "defaults { vol 1 pitch_min 95 clips { wave a.wav } }\nother { x 2 }\n";
hx::KeyValues* g_Merged = nullptr;
int g_MergedNodes = 0;

void FreshKeyValues() {
    if (g_Merged) g_Merged->Destroy();
    g_KeyValues.reset();
    g_KeyValues.emplace();
    g_Merged = new hx::KeyValues("root");
    hx::TextBuffer buffer(kMergedText, static_cast<int>(sizeof kMergedText - 1));
    if (!g_Merged->LoadFromBuffer("scripts/merged.txt", buffer)) __builtin_trap();
    g_MergedNodes = hx::KeyValuesSystem().LiveNodes();
}

// A copy holds the same key with the same value and the same sub-keys, in
// the same order (a copy takes no siblings along).
void CheckSameKey(hx::KeyValues* a, hx::KeyValues* b, int depth) {
    if (a->KeyName() != b->KeyName() || a->ValueType() != b->ValueType()) __builtin_trap();
    switch (a->ValueType()) {
        case hx::ValueString:
            if (std::strcmp(a->ReadString(nullptr, ""), b->ReadString(nullptr, "")) != 0) __builtin_trap();
            break;
        case hx::ValueNone:
            break;
        default: {
            float fa = a->ReadFloat(nullptr, 0), fb = b->ReadFloat(nullptr, 0);
            if (a->ReadInt(nullptr, 0) != b->ReadInt(nullptr, 0) || std::memcmp(&fa, &fb, sizeof fa) != 0)
                __builtin_trap();
        }
    }
    if (depth >= 200) return;
    hx::KeyValues* x = a->FirstChild();
    hx::KeyValues* y = b->FirstChild();
    for (; x && y; x = x->NextSibling(), y = y->NextSibling()) CheckSameKey(x, y, depth + 1);
    if (x || y) __builtin_trap();
}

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
    if (size == 0) return -1;
    const bool fromBuffer = (data[0] & 1) != 0;
    ++data;
    --size;
    if (!g_KeyValues || hx::KeyValuesSystem().Strings().Used() > kFreshTableAfter) FreshKeyValues();
    std::string text(reinterpret_cast<const char*>(data), size);
    g_Files->Set(kSelf, text);
    hx::KeyValuesSystem().FailAllocationsAfter(budget);

    auto* tree = new hx::KeyValues("root");
    if (tree && fromBuffer) {
        tree->SetUsesEscapes(true);
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        tree->LoadFromBuffer(kSelf, buffer);
    } else if (tree) {
        tree->LoadFile(kSelf);
    }
    if (hx::g_ParseErrorContext.m_Depth != 0 || g_Files->OpenHandles() != 0) __builtin_trap();

    if (hx::KeyValues* copy = tree ? tree->CloneTree() : nullptr) {
        CheckSameKey(tree, copy, 0);
        copy->MergeMissing(g_Merged);
        ReadEverything(copy, 0);
        copy->Destroy();
    }
    // The keys after the first, which the copy left behind.
    if (tree) ReadEverything(tree->NextSibling(), 0);
    if (tree) tree->Destroy();
    hx::KeyValuesSystem().FailAllocationsAfter(-1);
    if (hx::KeyValuesSystem().LiveNodes() != g_MergedNodes) __builtin_trap();
    CheckValueTypes(text);
    return 0;
}
