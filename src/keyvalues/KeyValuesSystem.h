// The process-wide key-name table and node storage. Every key name is
// interned once; a symbol is the byte offset of the name's text record in
// m_Strings, whose addresses never move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostlink/ModuleObject.h"
#include "keyvalues/FixedBlockPool.h"
#include "keyvalues/KeySymbol.h"
#include "keyvalues/MemoryStack.h"
#include "keyvalues/NameIndex.h"
#include "keyvalues/NodePool.h"
#include "keyvalues/RecentNames.h"

namespace hx {

// Limits of the name table.
inline constexpr int kNameBuckets = 2047;
inline constexpr std::size_t kStringSpaceBytes = 0x400000;  // keeps every offset below 2^24
// Printed (without a newline) for each name that does not fit.
inline constexpr const char* kOutOfStringSpaceMessage = "Out of keyvalue string space";
inline constexpr std::size_t kStringCommitStep = 0x10000;
inline constexpr std::size_t kStringAlignment = 4;
inline constexpr int kHashItemsPerBlob = 64;

class IKeyValuesSystem {
public:
    virtual void RaiseNodeSize(int size) = 0;                       // 0
    virtual void* AllocateNode(unsigned int size) = 0;              // 1
    virtual void ReleaseNode(void* node) = 0;                       // 2
    virtual KeySymbol InternName(const char* name, bool create) = 0;  // 3
    virtual const char* SymbolText(KeySymbol symbol) = 0;            // 4
    virtual void TrackNode(std::intptr_t, std::intptr_t) = 0;        // 5
    virtual void UntrackNode(std::intptr_t) = 0;                     // 6
    virtual KeySymbol InternExactName(KeySymbol* caseBlind, const char* name, bool create) = 0;  // 7

protected:
    ~IKeyValuesSystem() = default;
};

// One entry of a name bucket: the inline one in the bucket array, further
// ones from m_HashItemMemPool.
// The full hash is kept beside the offset (it fills what would be padding)
// so a walk rarely needs to touch the texts of other names.
struct NameBucketEntry {
    std::uint32_t offset;
    std::uint32_t hash;
    NameBucketEntry* next;
};

class CKeyValuesSystem final : public IKeyValuesSystem {
public:
    CKeyValuesSystem();
    ~CKeyValuesSystem();
    CKeyValuesSystem(const CKeyValuesSystem&) = delete;
    CKeyValuesSystem& operator=(const CKeyValuesSystem&) = delete;

    void RaiseNodeSize(int size) override;
    // Defined here: every node of every tree comes and goes through them.
    void* AllocateNode(unsigned int size) override {
        if (size > m_Nodes.BlockSize() || !AllocationAllowed()) return nullptr;
        void* node = m_Nodes.Take();
        if (node) ++m_LiveNodes;
        return node;
    }
    void ReleaseNode(void* node) override {
        if (!node) return;
        --m_LiveNodes;
        m_Nodes.Give(node);
    }
    KeySymbol InternName(const char* name, bool create) override;
    const char* SymbolText(KeySymbol symbol) override { return TextOf(symbol); }
    // SymbolText as a direct call, for loops over many symbols: anything
    // outside the records handed out reads as no name.
    [[gnu::always_inline]] const char* TextOf(KeySymbol symbol) const {
        // A negative symbol converts to a size beyond any arena.
        return static_cast<std::size_t>(symbol) < m_Strings.Used() ? m_Strings.Base() + symbol : "";
    }
    void TrackNode(std::intptr_t, std::intptr_t) override {}
    void UntrackNode(std::intptr_t) override {}
    KeySymbol InternExactName(KeySymbol* caseBlind, const char* name, bool create) override;
    // The same for a name whose length is known (no 0 byte in its first
    // length bytes, and one right after them). A recent short name is
    // answered here, without a call: every node of a parse is named so.
    KeySymbol InternExactName(KeySymbol* caseBlind, const char* name, std::size_t length, bool create) {
        KeySymbol exact = InvalidKeySymbol;
        KeySymbol folded = InvalidKeySymbol;
        if (name && m_Recent.Find(name, length, exact, folded)) {
            if (caseBlind) *caseBlind = folded;
            return exact;
        }
        return InternUncachedExactName(caseBlind, name, length, create);
    }

    // Bucket of a name: h = 2h + c (c a signed byte, + 32 for 'A' to 'Z').
    static std::uint32_t HashName(const char* name);

    // Storage of values (texts and 8-byte blocks): small ones from pools of
    // 16, 32 and 64 bytes, larger ones from the heap. storageClass records
    // which, for ReleaseValue. Null when memory runs out.
    char* AllocateValue(std::size_t bytes, std::uint8_t& storageClass);
    void ReleaseValue(char* value, std::uint8_t storageClass);
    // The bytes a value of this size occupies (its pool block, or the size
    // itself when it comes from the heap).
    std::size_t ValueStorageSize(std::size_t bytes) const;

    // Node storage holds blocks up to this size; larger requests get none.
    std::size_t NodeBlockSize() const { return m_Nodes.BlockSize(); }
    // For tests of running out of memory: after count more node or value
    // allocations, every one fails (a negative count: none fails).
    void FailAllocationsAfter(int count) { m_AllocationsLeft = count; }

    // Nodes handed out by AllocateNode and not yet released.
    int LiveNodes() const { return m_LiveNodes; }
    // Value blocks from the value pools not yet released (values kept in
    // their node or on the heap are not counted).
    int LivePooledValues() const { return m_LivePooledValues; }
    const CMemoryStack& Strings() const { return m_Strings; }
    const FixedBlockPool& HashItemPool() const { return m_HashItemMemPool; }

private:
    // Adds a record for name to the arena; -1 (and the message) when full.
    KeySymbol AddRecord(const char* name, std::size_t length);
    // Fills entry (or a new pool entry behind it) with a new record of name.
    KeySymbol AddEntry(const char* name, std::size_t length, std::uint32_t key);
    // Offset of the entry that matches name with letter case of A to Z
    // ignored, or -1; exact tells whether it matched byte for byte.
    std::int64_t FindEntry(const char* name, std::size_t length, std::uint32_t key,
                           bool& exact) const;
    // InternExactName for a name the recent-names cache does not hold.
    KeySymbol InternUncachedExactName(KeySymbol* caseBlind, const char* name, std::size_t length, bool create);
    // InternExactName without the recent-names cache.
    KeySymbol FindOrAddExactName(KeySymbol* caseBlind, const char* name, std::size_t length, bool create);
    std::uint32_t VariantLink(std::uint32_t offset, std::size_t length) const;
    void SetVariantLink(std::uint32_t offset, std::size_t length, std::uint32_t next);

    int m_LargestNodeSize = 0;
    CMemoryStack m_Strings;
    FixedBlockPool m_HashItemMemPool;
    NameBucketEntry* m_Buckets = nullptr;
    NameIndex m_Index;
    RecentNames m_Recent;
    NodePool m_Nodes;
    NodePool m_Values[3];
    int m_LiveNodes = 0;
    int m_LivePooledValues = 0;
    int m_AllocationsLeft = -1;
    bool AllocationAllowed() {
        if (m_AllocationsLeft < 0) return true;
        if (m_AllocationsLeft == 0) return false;
        --m_AllocationsLeft;
        return true;
    }
};

extern ModuleObject<CKeyValuesSystem> g_KeyValuesSystem;
inline CKeyValuesSystem& KeyValuesSystem() { return g_KeyValuesSystem.Get(); }

}  // namespace hx
