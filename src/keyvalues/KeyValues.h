// A key-values tree node: a named key holding one typed value or an ordered
// list of sub-keys. Names are interned symbols, so lookups compare integers.
//
// Missing nodes: the free functions LookupKey, ReadString, ReadFloat and
// ReadInt below accept a null node and give none or the fallback, so callers
// can chain lookups without testing each step. The members require a node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "keyvalues/CompareNoCase.h"
#include "keyvalues/FormatBounded.h"
#include "keyvalues/KeySymbol.h"

namespace hx {

class TextBuffer;
struct ParseCursor;
struct ParseOptions;
class ParseState;
class KeyValues;

// Trees loaded by #include or #base directives, in directive order. Included
// trees are kept as one sibling chain (each tree with its own following
// siblings); base trees keep only their first key, the one that is merged.
struct KeyValuesTreeList {
    bool keepSiblings = true;
    KeyValues* head = nullptr;
    KeyValues* tail = nullptr;  // last node of the chain
};

enum KeyValueType : std::int8_t {
    ValueNone = 0,    // an empty key or a block of sub-keys
    ValueString = 1,  // owned zero-terminated text
    ValueInt = 2,     // signed 32-bit integer
    ValueFloat = 3,   // 32-bit float
    ValueColor = 4,   // four unsigned bytes
    ValueUInt64 = 5,  // owned 8-byte block
    ValueVector = 9,  // three floats
};

class KeyValues {
public:
    // Node storage comes from the key-values system. A failed allocation
    // yields null from the new-expression; the constructor then never runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* node) noexcept;

    explicit KeyValues(const char* name);
    // name holds length bytes and a 0 byte after them.
    KeyValues(const char* name, std::size_t length);
    KeyValues(const KeyValues&) = delete;
    KeyValues& operator=(const KeyValues&) = delete;

    void Rename(const char* name);
    // The name as written.
    const char* KeyName() const;
    KeySymbol NameSymbol() const { return static_cast<KeySymbol>(m_NameSymbol); }  // case-blind
    KeySymbol ExactNameSymbol() const;

    KeyValues* FirstChild() const { return m_FirstChild; }
    KeyValues* NextSibling() const { return m_NextSibling; }
    KeyValues* LastChild() const;

    // Path components are separated by "/"; letter case of A to Z is ignored.
    // A null or empty path is this node. With create, missing levels are added.
    KeyValues* LookupKey(const char* path, bool create = false);
    // The sub-key named name (one component, no "/" taken apart), added
    // last when missing and create is set.
    KeyValues* ChildNamed(const char* name, bool create);
    // Adds a node named name after lastChild (the actual last sub-key, or
    // null for a node without sub-keys). Null when the node cannot be made.
    KeyValues* AppendChildAfter(const char* name, KeyValues* lastChild);
    KeyValues* AppendChildAfter(const char* name, std::size_t length, KeyValues* lastChild);

    // Typed reads of the key at path (null or "" for this node). Reading a
    // number as text converts the key to text in place.
    const char* ReadString(const char* path, const char* fallback);
    float ReadFloat(const char* path, float fallback);
    int ReadInt(const char* path, int fallback);

    KeyValueType ValueType() const { return m_ValueType; }
    // Setters replace the value; a key with sub-keys keeps them.
    bool SetString(const char* text);  // false (value unchanged) when no copy can be made
    void SetInt(int value);
    void SetFloat(float value);
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    bool SetUInt64(std::uint64_t value);
    void SetVector(float x, float y, float z);

    // When set on the node a parse starts from, quoted tokens take backslash
    // escapes. Copied to sub-keys as they are added.
    bool UsesEscapes() const { return m_UsesEscapes; }
    void SetUsesEscapes(bool uses) { m_UsesEscapes = uses; }

    // Deep copy of this node and its sub-keys, not its siblings. Null when
    // memory runs out (nothing is left half-built).
    KeyValues* CloneTree() const;
    // Adds every key of source (at any depth) that this node lacks; names are
    // compared exactly. Values already here are kept.
    void MergeMissing(const KeyValues* source);
    // Destroys this node, its sub-keys, and every node after it in its
    // sibling list. Unlink a node first to destroy it alone.
    void Destroy();

    // Parsing (see Parser.cpp). All return true when no error was reported.
    // Each load holds its own parse state; one given by the caller may serve
    // loads one after another, and the parses of included files share their
    // load's.
    bool LoadFromBuffer(const char* resourceName, TextBuffer& buffer);
    bool LoadFromBuffer(const char* resourceName, TextBuffer& buffer, const ParseOptions& options);
    bool LoadFromBuffer(const char* resourceName, TextBuffer& buffer, ParseState& state);
    bool LoadFile(const char* path);
    bool LoadFile(const char* path, const ParseOptions& options);
    bool LoadFile(const char* path, ParseState& state);

    // Parses the body of the block whose "{" was just read into this node.
    void RecursiveLoadFromBuffer(const char* resourceName, ParseCursor& cursor);
    // Loads the file named by an #include or #base (relative to the directory
    // of resourceName) and appends its tree to list, or prints why not.
    void ParseIncludedKeys(const char* resourceName, const char* fileName, KeyValuesTreeList& list,
                           ParseState& state);
    // Stores a value token with the parser's type rules; false (the key
    // left empty) when memory runs out.
    bool StoreParsedValue(const char* text, std::size_t length);

private:
    ~KeyValues() = default;
    void SetNames(const char* name, std::size_t length);
    void FreeValue();
    bool HoldsInlineValue() const { return m_StringStorage == kInlineStorage; }
    // Whether a value may move into m_Value.
    bool InlineRoomFree() const;
    // Replace the value's storage with count bytes: in m_Value, or in a new
    // block of blockSize bytes (false when memory runs out; the old value
    // then stays).
    void StoreInline(const void* bytes, std::size_t count);
    bool StoreBlock(const void* bytes, std::size_t count, std::size_t blockSize);
    bool StoreText(const char* text, std::size_t length);

    std::uint32_t m_NameSymbol : 24;
    std::uint32_t m_ExactNameLow : 8;
    // A text or 64-bit value that fits in m_Value is kept there (m_String
    // then points at it), so most values cost no storage of their own.
    static constexpr std::uint8_t kInlineStorage = 0xFF;
    std::uint8_t m_StringStorage = 0;  // where m_String came from (see AllocateValue)
    char* m_String = nullptr;
    unsigned char m_Value[12] = {};
    KeyValueType m_ValueType = ValueNone;
    bool m_UsesEscapes = false;
    std::uint16_t m_ExactNameHigh = 0;
    KeyValues* m_NextSibling = nullptr;
    KeyValues* m_FirstChild = nullptr;
};

// Forms that accept a missing node.
KeyValues* LookupKey(KeyValues* node, const char* path, bool create = false);
const char* ReadString(KeyValues* node, const char* path, const char* fallback);
float ReadFloat(KeyValues* node, const char* path, float fallback);
int ReadInt(KeyValues* node, const char* path, int fallback);

}  // namespace hx
