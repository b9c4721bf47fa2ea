// What the key-values targets share: how an input is read and parsed. An
// input may start with FF FE n (node and value allocations fail after n);
// its next byte chooses the form: even, the text is the file
// "scripts/fuzz.txt" of a small in-memory file system, loaded as scripts
// are (the text ends at a 0 byte); odd, it is parsed straight from the
// bytes, 0 bytes included, with escapes on. "#include" and "#base" can
// reach the file itself, files that lead back to it, a file in a subfolder,
// a file with an error, and a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hx {
class KeyValues;
}

namespace hxfuzz {

// Trees a target keeps across inputs live in one string table: they are
// dropped before it is replaced and built again in the new one.
struct KeptTrees {
    void (*drop)() = nullptr;
    void (*build)() = nullptr;
};

// Connects the console and the file system.
void SetUpKeyValuesInputs(KeptTrees kept = {});

struct ParsedInput {
    std::string text;                // the bytes after the prefix
    hx::KeyValues* tree = nullptr;   // null when out of memory
};

// False for an input the targets refuse (empty, or over 1 MiB). The
// allocation budget stays on until EndKeyValuesInput.
bool ParseKeyValuesInput(const std::uint8_t* data, std::size_t size, ParsedInput& input);

// What a target keeps alive across inputs.
struct KeptCounts {
    int nodes = 0;
    int pooledValues = 0;
};

// Lifts the budget and traps unless exactly what the target keeps is alive
// (with the pools poisoned, the leak checker no longer sees single blocks).
void EndKeyValuesInput(KeptCounts kept = {});

}  // namespace hxfuzz
