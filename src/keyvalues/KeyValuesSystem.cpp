#include "keyvalues/KeyValuesSystem.h"

#include <cstdlib>
#include <cstring>

#include "frame/HostConsole.h"
#include "keyvalues/CompareNoCase.h"
#include "keyvalues/KeyValues.h"

namespace hx {

constinit ModuleObject<CKeyValuesSystem> g_KeyValuesSystem;

namespace {

// How name matches a record text: not at all, only with 'A' to 'Z' folded,
// or byte for byte.
enum class Match { None, Folded, Exact };

Match CompareName(const unsigned char* name, const unsigned char* text) {
    bool exact = true;
    for (;; ++name, ++text) {
        unsigned char a = *name, b = *text;
        if (a != b) {
            if (FoldAsciiUpper(a) != FoldAsciiUpper(b)) return Match::None;
            exact = false;
        } else if (a == 0) {
            return exact ? Match::Exact : Match::Folded;
        }
    }
}

}  // namespace

CKeyValuesSystem::CKeyValuesSystem()
    : m_HashItemMemPool(sizeof(NameBucketEntry), kHashItemsPerBlob, 1, 1,
                        "CKeyValuesSystem::m_HashItemMemPool") {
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
    m_HashItemMemPool.Reset();
    m_Strings.Release();
}

void CKeyValuesSystem::RaiseNodeSize(int size) {
    if (size > m_LargestNodeSize) m_LargestNodeSize = size;
}

void* CKeyValuesSystem::AllocateNode(unsigned int size) {
    void* node = std::malloc(size);
    if (node) ++m_LiveNodes;
    return node;
}

void CKeyValuesSystem::ReleaseNode(void* node) {
    if (!node) return;
    --m_LiveNodes;
    std::free(node);
}

std::uint32_t CKeyValuesSystem::HashName(const char* name) {
    std::uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        auto c = static_cast<signed char>(*p);
        h = 2 * h + static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
        if (c >= 'A' && c <= 'Z') h += 32;
    }
    return h;
}

const char* CKeyValuesSystem::SymbolText(KeySymbol symbol) {
    // Anything outside the records handed out reads as no name.
    if (symbol < 0 || static_cast<std::size_t>(symbol) >= m_Strings.Used()) return "";
    return m_Strings.Base() + symbol;
}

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
        ConsolePrint("Out of keyvalue string space");
        return InvalidKeySymbol;
    }
    std::memcpy(record, name, length);
    std::memset(record + length, 0, 4);
    return static_cast<KeySymbol>(record - m_Strings.Base());
}

KeySymbol CKeyValuesSystem::AddEntry(NameBucketEntry* last, const char* name, std::size_t length) {
    NameBucketEntry* entry = last;
    if (last->offset != 0) {
        entry = static_cast<NameBucketEntry*>(m_HashItemMemPool.Take(sizeof(NameBucketEntry)));
        if (!entry) return InvalidKeySymbol;
    }
    KeySymbol symbol = AddRecord(name, length);
    if (symbol == InvalidKeySymbol) return InvalidKeySymbol;  // a taken pool block stays unused
    entry->offset = static_cast<std::uint32_t>(symbol);
    entry->next = nullptr;
    if (entry != last) last->next = entry;
    return symbol;
}

KeySymbol CKeyValuesSystem::InternName(const char* name, bool create) {
    if (!name || !m_Buckets || !m_Strings.Base()) return InvalidKeySymbol;
    NameBucketEntry* entry = &m_Buckets[HashName(name) % kNameBuckets];
    for (;;) {
        if (CompareNoCase(name, m_Strings.Base() + entry->offset) == 0)
            return static_cast<KeySymbol>(entry->offset);
        if (!entry->next) break;
        entry = entry->next;
    }
    if (!create) return InvalidKeySymbol;
    return AddEntry(entry, name, std::strlen(name));
}

KeySymbol CKeyValuesSystem::InternExactName(KeySymbol* caseBlind, const char* name, bool create) {
    if (!name || !m_Buckets || !m_Strings.Base()) return InvalidKeySymbol;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const char* base = m_Strings.Base();
    NameBucketEntry* entry = &m_Buckets[HashName(name) % kNameBuckets];
    for (;;) {
        Match match = CompareName(bytes, reinterpret_cast<const unsigned char*>(base + entry->offset));
        if (match == Match::Exact) {
            if (caseBlind) *caseBlind = static_cast<KeySymbol>(entry->offset);
            return static_cast<KeySymbol>(entry->offset);
        }
        if (match == Match::Folded) break;
        if (!entry->next) {
            if (!create) return InvalidKeySymbol;
            KeySymbol symbol = AddEntry(entry, name, std::strlen(name));
            if (symbol != InvalidKeySymbol && caseBlind) *caseBlind = symbol;
            return symbol;
        }
        entry = entry->next;
    }

    // Same name in another letter case: walk the chain of its exact forms.
    if (caseBlind) *caseBlind = static_cast<KeySymbol>(entry->offset);
    std::size_t length = std::strlen(name);  // every form of the name has this length
    std::uint32_t offset = entry->offset;
    for (;;) {
        std::uint32_t next = VariantLink(offset, length);
        if (next == 0) break;
        offset = next;
        if (std::memcmp(base + offset, name, length) == 0) return static_cast<KeySymbol>(offset);
    }
    if (!create) return static_cast<KeySymbol>(entry->offset);
    KeySymbol symbol = AddRecord(name, length);
    if (symbol == InvalidKeySymbol) return InvalidKeySymbol;
    SetVariantLink(offset, length, static_cast<std::uint32_t>(symbol));
    return symbol;
}

}  // namespace hx
