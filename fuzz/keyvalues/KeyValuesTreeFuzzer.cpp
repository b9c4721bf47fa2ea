// Parsed trees (see KeyValuesInput.h for how an input is read) through
// what games do with them: the tree is copied, and the copy must equal it;
// the copy is merged with a fixed tree; every key is read and looked up,
// by its own name and by a path, as values of each type.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesInput.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/TextBuffer.h"

namespace {

// What every parsed tree is merged with: keys it may or may not hold, so
// merging both recurses into blocks and copies whole ones in.
constexpr char kMergedText[] = "defaults { vol 1 pitch_min 95 clips { wave a.wav } }\nother { x 2 }\n";
hx::KeyValues* g_Merged = nullptr;
hxfuzz::KeptCounts g_MergedCounts;

void DropMerged() {
    if (g_Merged) g_Merged->Destroy();
    g_Merged = nullptr;
}

void BuildMerged() {
    g_Merged = new hx::KeyValues("root");
    hx::TextBuffer buffer(kMergedText, static_cast<int>(sizeof kMergedText - 1));
    if (!g_Merged->LoadFromBuffer("scripts/merged.txt", buffer)) __builtin_trap();
    g_MergedCounts = {hx::KeyValuesSystem().LiveNodes(), hx::KeyValuesSystem().LivePooledValues()};
}

// The same interned name. The empty name is the exception: it is symbol 0
// until another name takes bucket 0's inline entry, and a record of its
// own after that, so a key named empty before then and its later copy hold
// two symbols of one text.
bool SameName(const char* a, const char* b) { return a == b || (a[0] == '\0' && b[0] == '\0'); }

// A copy holds the same key with the same value and the same sub-keys, in
// the same order (a copy takes no siblings along).
void CheckSameKey(hx::KeyValues* a, hx::KeyValues* b, int depth) {
    if (!SameName(a->KeyName(), b->KeyName()) || a->ValueType() != b->ValueType()) __builtin_trap();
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hxfuzz::SetUpKeyValuesInputs({&DropMerged, &BuildMerged});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::ParsedInput input;
    if (!hxfuzz::ParseKeyValuesInput(data, size, input)) return -1;
    if (hx::KeyValues* tree = input.tree) {
        if (hx::KeyValues* copy = tree->CloneTree()) {
            CheckSameKey(tree, copy, 0);
            copy->MergeMissing(g_Merged);
            ReadEverything(copy, 0);
            copy->Destroy();
        }
        // The keys after the first, which the copy left behind.
        ReadEverything(tree->NextSibling(), 0);
        tree->Destroy();
    }
    hxfuzz::EndKeyValuesInput(g_MergedCounts);
    return 0;
}
