#include "keyvalues/KeyValuesSystem.h"

#include <cstdlib>
#include <cstring>

#include "hostlink/HostConsole.h"
#include "keyvalues/CompareNoCase.h"
#include "keyvalues/KeyValues.h"

namespace hx {

constinit ModuleObject<CKeyValuesSystem> g_KeyValuesSystem;

namespace {

// What each byte adds: its signed value, plus 32 for 'A' to 'Z'.
struct HashWeights {
    std::uint32_t weight[256];
    constexpr HashWeights() : weight() {
        for (int b = 0; b < 256; ++b) {
            int c = b < 128 ? b : b - 256;
            if (c >= 'A' && c <= 'Z') c += 32;
            weight[b] = static_cast<std::uint32_t>(c);
        }
    }
};
constexpr HashWeights kHashWeights;

// The bucket hash of a name.
inline std::uint32_t BucketHash(const char* name) {
    std::uint32_t h = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = 2 * h + kHashWeights.weight[*p];
    return h;
}

// Up to 8 bytes of text as one word, 'A' to 'Z' turned into 'a' to 'z'.
inline std::uint64_t FoldedWord(const char* text, std::size_t count) {
    std::uint64_t w = 0;
    if (count >= 8) {
        std::memcpy(&w, text, 8);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            w |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t low7 = w & (0x7F * kOnes);
    std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;   // high bit: byte >= 'A'
    std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
    std::uint64_t upper = (atLeastA ^ aboveZ) & ~w & (0x80 * kOnes);
    return w | (upper >> 2);
}

// The index key of a name: the bucket hash is too weak for it (x13 and x21
// share one), so the key hashes the folded bytes a word at a time.
inline std::uint32_t IndexKey(const char* name, std::size_t length) {
    std::uint64_t k = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        k = (k ^ FoldedWord(name + i, 8)) * 0xFF51AFD7ED558CCDull;
        k ^= k >> 32;
    }
    if (i < length) {
        k = (k ^ FoldedWord(name + i, length - i)) * 0xFF51AFD7ED558CCDull;
        k ^= k >> 32;
    }
    return NameIndex::Mix(static_cast<std::uint32_t>(k) ^ static_cast<std::uint32_t>(k >> 29));
}

}  // namespace

CKeyValuesSystem::CKeyValuesSystem()
    : m_HashItemMemPool(sizeof(NameBucketEntry), kHashItemsPerBlob, 1, 1,
                        "CKeyValuesSystem::m_HashItemMemPool"),
      m_Nodes(sizeof(KeyValues)),
      m_Values{NodePool(16, 4096), NodePool(32, 2048), NodePool(64, 1024)} {
    m_Buckets = static_cast<NameBucketEntry*>(std::calloc(kNameBuckets, sizeof(NameBucketEntry)));
    m_Strings.Reserve(kStringSpaceBytes, kStringCommitStep, kStringAlignment,
                      "CKeyValuesSystem::m_Strings");
    // Offset 0 is the empty text.
    if (auto* empty = static_cast<char*>(m_Strings.Allocate(1))) empty[0] = '\0';
    m_LargestNodeSize = static_cast<int>(sizeof(KeyValues));
}

CKeyValuesSystem::~CKeyValuesSystem() {
    std::free(m_Buckets);
    m_Buckets = nullptr;
    m_Index.Reset();
    m_HashItemMemPool.Reset();
    m_Strings.Release();
}

void CKeyValuesSystem::RaiseNodeSize(int size) {
    if (size > m_LargestNodeSize) m_LargestNodeSize = size;
}

char* CKeyValuesSystem::AllocateValue(std::size_t bytes, std::uint8_t& storageClass) {
    if (!AllocationAllowed()) return nullptr;
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (bytes <= m_Values[i].BlockSize()) {
            storageClass = static_cast<std::uint8_t>(i + 1);
            auto* value = static_cast<char*>(m_Values[i].Take());
            if (value) ++m_LivePooledValues;
            return value;
        }
    }
    storageClass = 0;
    return static_cast<char*>(std::malloc(bytes));
}

std::size_t CKeyValuesSystem::ValueStorageSize(std::size_t bytes) const {
    for (const NodePool& pool : m_Values)
        if (bytes <= pool.BlockSize()) return pool.BlockSize();
    return bytes;
}

void CKeyValuesSystem::ReleaseValue(char* value, std::uint8_t storageClass) {
    if (!value) return;
    if (storageClass >= 1 && storageClass <= 3) {
        --m_LivePooledValues;
        m_Values[storageClass - 1].Give(value);
    } else
        std::free(value);
}

std::uint32_t CKeyValuesSystem::HashName(const char* name) { return BucketHash(name); }

// The terminator and the three bytes after it form one little-endian 32-bit
// word whose upper 24 bits link to the next letter-case form of the name. It
// lies inside the record, though not always on a 4-byte boundary.
std::uint32_t CKeyValuesSystem::VariantLink(std::uint32_t offset, std::size_t length) const {
    const char* word = m_Strings.Base() + offset + length;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(word[1])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(word[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(word[3])) << 16;
}

void CKeyValuesSystem::SetVariantLink(std::uint32_t offset, std::size_t length,
                                      std::uint32_t next) {
    char* word = m_Strings.Base() + offset + length;
    word[1] = static_cast<char>(next & 0xFF);
    word[2] = static_cast<char>((next >> 8) & 0xFF);
    word[3] = static_cast<char>((next >> 16) & 0xFF);
}

KeySymbol CKeyValuesSystem::AddRecord(const char* name, std::size_t length) {
    char* record = static_cast<char*>(m_Strings.Allocate(length + 4));
    if (!record) {
        ConsolePrint("%s", kOutOfStringSpaceMessage);
        return InvalidKeySymbol;
    }
    std::memcpy(record, name, length);
    std::memset(record + length, 0, 4);
    return static_cast<KeySymbol>(record - m_Strings.Base());
}

std::int64_t CKeyValuesSystem::FindEntry(const char* name, std::size_t length, std::uint32_t key,
                                         bool& exact) const {
    const char* base = m_Strings.Base();
    auto matches = [&](std::uint32_t offset) {
        const char* text = base + offset;
        exact = std::strncmp(text, name, length) == 0 && text[length] == '\0';
        return exact || CompareNoCase(name, text) == 0;
    };
    // The empty name can match an empty bucket's entry, which the index
    // does not hold: it takes the walk.
    if (length > 0 && m_Index.Valid()) return m_Index.Find(key, matches);
    std::uint32_t hash = BucketHash(name);
    for (const NameBucketEntry* entry = &m_Buckets[hash % kNameBuckets]; entry; entry = entry->next) {
        // Names equal but for letter case hash alike; an empty bucket's
        // entry (offset 0, hash 0) stands for the empty text.
        if (entry->hash == hash && matches(entry->offset)) return entry->offset;
    }
    return -1;
}

KeySymbol CKeyValuesSystem::AddEntry(const char* name, std::size_t length, std::uint32_t key) {
    std::uint32_t hash = BucketHash(name);
    // The entry to fill: an empty bucket's inline one, else a new one
    // behind the last.
    NameBucketEntry* last = &m_Buckets[hash % kNameBuckets];
    while (last->next) last = last->next;
    NameBucketEntry* entry = last;
    if (last->offset != 0) {
        entry = static_cast<NameBucketEntry*>(m_HashItemMemPool.Take(sizeof(NameBucketEntry)));
        if (!entry) return InvalidKeySymbol;
    }
    KeySymbol symbol = AddRecord(name, length);
    if (symbol == InvalidKeySymbol) return InvalidKeySymbol;  // a taken pool block stays unused
    entry->offset = static_cast<std::uint32_t>(symbol);
    entry->hash = hash;
    entry->next = nullptr;
    if (entry != last) last->next = entry;
    if (length > 0) m_Index.Insert(key, static_cast<std::uint32_t>(symbol));
    return symbol;
}

KeySymbol CKeyValuesSystem::InternName(const char* name, bool create) {
    if (!name || !m_Buckets || !m_Strings.Base()) return InvalidKeySymbol;
    std::size_t length = std::strlen(name);
    std::uint32_t key = IndexKey(name, length);
    bool exact = false;
    std::int64_t found = FindEntry(name, length, key, exact);
    if (found >= 0) return static_cast<KeySymbol>(found);
    if (!create) return InvalidKeySymbol;
    return AddEntry(name, length, key);
}

KeySymbol CKeyValuesSystem::InternExactName(KeySymbol* caseBlind, const char* name, bool create) {
    if (!name) return InvalidKeySymbol;
    return InternExactName(caseBlind, name, std::strlen(name), create);
}

KeySymbol CKeyValuesSystem::InternUncachedExactName(KeySymbol* caseBlind, const char* name, std::size_t length,
                                                    bool create) {
    if (!name || !m_Buckets || !m_Strings.Base()) return InvalidKeySymbol;
    KeySymbol exact = InvalidKeySymbol;
    KeySymbol folded = InvalidKeySymbol;
    if (!caseBlind) caseBlind = &folded;
    exact = FindOrAddExactName(caseBlind, name, length, create);
    // Without create, a letter-case form not yet interned answers with the
    // case-blind symbol, which is not the exact one.
    if (create) m_Recent.Remember(name, length, exact, *caseBlind);
    return exact;
}

KeySymbol CKeyValuesSystem::FindOrAddExactName(KeySymbol* caseBlind, const char* name, std::size_t length,
                                               bool create) {
    const char* base = m_Strings.Base();
    std::uint32_t key = IndexKey(name, length);
    bool exact = false;
    std::int64_t found = FindEntry(name, length, key, exact);
    if (found < 0) {
        if (!create) return InvalidKeySymbol;
        KeySymbol symbol = AddEntry(name, length, key);
        if (symbol != InvalidKeySymbol && caseBlind) *caseBlind = symbol;
        return symbol;
    }
    auto entryOffset = static_cast<std::uint32_t>(found);
    if (caseBlind) *caseBlind = static_cast<KeySymbol>(entryOffset);
    if (exact) return static_cast<KeySymbol>(entryOffset);

    // Same name in another letter case: walk the chain of its exact forms.
    // Every form of the name has its length.
    std::uint32_t offset = entryOffset;
    for (;;) {
        std::uint32_t next = VariantLink(offset, length);
        if (next == 0) break;
        offset = next;
        if (std::memcmp(base + offset, name, length) == 0) return static_cast<KeySymbol>(offset);
    }
    if (!create) return static_cast<KeySymbol>(entryOffset);
    KeySymbol symbol = AddRecord(name, length);
    if (symbol == InvalidKeySymbol) return InvalidKeySymbol;
    SetVariantLink(offset, length, static_cast<std::uint32_t>(symbol));
    return symbol;
}

}  // namespace hx
