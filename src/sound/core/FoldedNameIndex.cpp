#include "sound/core/FoldedNameIndex.h"

namespace hx {
namespace {

bool SameFolded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && name_hash::Equal<true>(a.data(), b.data(), a.size());
}

}  // namespace

void FoldedNameIndex::Stored(SoundIndex index, const SoundDefinition* replaced,
                             const std::string& name, bool tableEmpty) {
    if (tableEmpty) Clear();
    if (replaced) {
        // The same name under the same index: the index stays exact (a
        // reload of unchanged scripts stores nothing here).
        if (SameFolded(replaced->name, name)) return;
        // The replaced name may have had its lowest index here; only a
        // rebuild finds its next one.
        m_stale = true;
    }
    if (m_stale) return;
    auto [lowest, inserted] = m_lowest.Insert(name, index);
    if (!inserted && index < *lowest) *lowest = index;
}

SoundIndex FoldedNameIndex::Find(const char* name, const Definitions& definitions) {
    if (!name) return SOUND_INDEX_INVALID;
    if (definitions.empty()) {
        Clear();
        return SOUND_INDEX_INVALID;
    }
    if (m_stale) Rebuild(definitions);
    const SoundIndex* lowest = m_lowest.Find(name);
    return lowest ? *lowest : SOUND_INDEX_INVALID;
}

void FoldedNameIndex::Rebuild(const Definitions& definitions) {
    m_lowest.Clear();
    for (const auto& [index, definition] : definitions)
        if (definition) m_lowest.Insert(definition->name, index);  // ascending: first is lowest
    m_stale = false;
}

}  // namespace hx
