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
    // The replaced name may have had its lowest index here; only a rebuild
    // finds its next one.
    if (replaced && !SameFolded(replaced->name, name)) stale_ = true;
    if (stale_) return;
    auto [lowest, inserted] = lowest_.Insert(name, index);
    if (!inserted && index < *lowest) *lowest = index;
}

SoundIndex FoldedNameIndex::Find(const char* name, const Definitions& definitions) {
    if (!name) return SOUND_INDEX_INVALID;
    if (definitions.empty()) {
        Clear();
        return SOUND_INDEX_INVALID;
    }
    if (stale_) Rebuild(definitions);
    const SoundIndex* lowest = lowest_.Find(name);
    return lowest ? *lowest : SOUND_INDEX_INVALID;
}

void FoldedNameIndex::Rebuild(const Definitions& definitions) {
    lowest_.Clear();
    for (const auto& [index, definition] : definitions)
        if (definition) lowest_.Insert(definition->name, index);  // ascending: first is lowest
    stale_ = false;
}

}  // namespace hx
