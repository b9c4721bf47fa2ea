// Node construction, names, lookup by path, and the sub-key list.
#include "keyvalues/KeyValues.h"

#include <cstdlib>
#include <cstring>

#include "keyvalues/KeyValuesSystem.h"

namespace hx {

// Being noexcept, this makes the new-expression test for null before it runs the constructor;
// otherwise a failed allocation would be constructed at address zero.
void* KeyValues::operator new(std::size_t size) noexcept {
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    return system ? system->AllocateNode(static_cast<unsigned int>(size)) : nullptr;
}

void KeyValues::operator delete(void* node) noexcept {
    if (!node) return;
    if (CKeyValuesSystem* system = g_KeyValuesSystem.Pointer()) system->ReleaseNode(node);
}

KeyValues::KeyValues(const char* name) : m_NameSymbol(0), m_ExactNameLow(0) {
    SetNames(name, name ? std::strlen(name) : 0);
}

KeyValues::KeyValues(const char* name, std::size_t length) : m_NameSymbol(0), m_ExactNameLow(0) {
    SetNames(name, length);
}

// Interns the name and packs both symbols into the node. The case-blind symbol serves comparisons
// in LookupKey, the exact one serves KeyName.
void KeyValues::SetNames(const char* name, std::size_t length) {
    KeySymbol caseBlind = InvalidKeySymbol;
    KeySymbol exact = InvalidKeySymbol;
    if (CKeyValuesSystem* system = g_KeyValuesSystem.Pointer())
        exact = system->InternExactName(&caseBlind, name, length, true);
    // A name that cannot be interned (no string space) reads as the empty
    // name rather than as an offset outside the arena.
    if (caseBlind < 0) caseBlind = 0;
    // The exact form can fail alone, when there is no room for another letter-case spelling; the
    // node then shows the spelling that was interned first.
    if (exact < 0) exact = caseBlind;
    m_NameSymbol = static_cast<std::uint32_t>(caseBlind) & 0xFFFFFF;
    // The exact symbol is split to fill gaps in the node: 0x012345 is kept as low 0x45 and high
    // 0x0123, and ExactNameSymbol joins them again. Both symbols must fit in 24 bits.
    m_ExactNameLow = static_cast<std::uint32_t>(exact) & 0xFF;
    m_ExactNameHigh = static_cast<std::uint16_t>((static_cast<std::uint32_t>(exact) >> 8) & 0xFFFF);
}

void KeyValues::Rename(const char* name) { SetNames(name, name ? std::strlen(name) : 0); }

KeySymbol KeyValues::ExactNameSymbol() const {
    return static_cast<KeySymbol>(m_ExactNameLow | (static_cast<std::uint32_t>(m_ExactNameHigh) << 8));
}

const char* KeyValues::KeyName() const {
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    return system ? system->TextOf(ExactNameSymbol()) : "";
}

// Walks the whole sibling list, so code that adds many keys does better to keep the last node and
// pass it to AppendChildAfter.
KeyValues* KeyValues::LastChild() const {
    KeyValues* child = m_FirstChild;
    if (!child) return nullptr;
    while (child->m_NextSibling) child = child->m_NextSibling;
    return child;
}

KeyValues* KeyValues::AppendChildAfter(const char* name, KeyValues* lastChild) {
    return AppendChildAfter(name, name ? std::strlen(name) : 0, lastChild);
}

// Links the node without checking lastChild: null on a node that has sub-keys would replace
// m_FirstChild and drop the existing list, and a node from the middle would cut off those after
// it.
KeyValues* KeyValues::AppendChildAfter(const char* name, std::size_t length, KeyValues* lastChild) {
    auto* node = new KeyValues(name, length);
    if (!node) return nullptr;
    node->m_UsesEscapes = m_UsesEscapes;
    if (lastChild)
        lastChild->m_NextSibling = node;
    else
        m_FirstChild = node;
    return node;
}

KeyValues* KeyValues::ChildNamed(const char* name, bool create) {
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    if (!system) return nullptr;
    // A key without sub-keys has nothing to find: no need to hash the name.
    if (!m_FirstChild && !create) return nullptr;
    KeySymbol symbol = system->InternName(name, create);
    if (symbol == InvalidKeySymbol) return nullptr;
    KeyValues* last = nullptr;
    for (KeyValues* child = m_FirstChild; child; child = child->m_NextSibling) {
        if (static_cast<KeySymbol>(child->m_NameSymbol) == symbol) return child;
        last = child;
    }
    if (!create) return nullptr;
    auto* found = new KeyValues(name);
    if (!found) return nullptr;
    if (last)
        last->m_NextSibling = found;
    else
        m_FirstChild = found;
    // A value kept inside the node goes, so the block reads as one that
    // never held it.
    if (HoldsInlineValue()) FreeValue();
    m_ValueType = ValueNone;
    return found;
}

namespace {

// The sub-key named by the length bytes at path, a component followed by
// more of the path: it is interned from a terminated copy, on the stack when
// short enough (a heap copy for longer ones, which are rare).
[[gnu::noinline]] KeyValues* ChildNamedByComponent(KeyValues* node, const char* path, std::size_t length,
                                                   bool create) {
    char local[256];
    char* component = local;
    if (length >= sizeof local) {
        component = static_cast<char*>(std::malloc(length + 1));
        if (!component) return nullptr;
    }
    std::memcpy(component, path, length);
    component[length] = '\0';
    KeyValues* found = node->ChildNamed(component, create);
    if (component != local) std::free(component);
    return found;
}

}  // namespace

KeyValues* KeyValues::LookupKey(const char* path, bool create) {
    if (!g_KeyValuesSystem.Pointer()) return path && *path ? nullptr : this;
    KeyValues* node = this;
    while (path && *path) {
        // The path "/" itself is one component.
        const char* slash = path[1] ? std::strchr(path, '/') : nullptr;
        // The last component is terminated where it lies.
        node = slash ? ChildNamedByComponent(node, path, static_cast<std::size_t>(slash - path), create)
                     : node->ChildNamed(path, create);
        if (!node) return nullptr;
        path = slash ? slash + 1 : nullptr;
    }
    return node;
}

KeyValues* LookupKey(KeyValues* node, const char* path, bool create) {
    return node ? node->LookupKey(path, create) : nullptr;
}

}  // namespace hx
