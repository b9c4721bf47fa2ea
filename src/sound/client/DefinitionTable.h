// The client's definitions by SoundIndex, together with the index that finds
// them by name. Both change only here, so the name index cannot fall out of
// step with the table it answers for.
#pragma once

#include <memory>

#include "ISoundSystem.h"
#include "sound/core/DefinitionsByIndex.h"
#include "sound/core/FoldedNameIndex.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class DefinitionTable {
public:
    using Map = DefinitionsByIndex;

    // Stores definition under index, destroying any stored there.
    void Store(SoundIndex index, std::unique_ptr<SoundDefinition> definition) {
        bool wasEmpty = m_byIndex.empty();
        std::unique_ptr<SoundDefinition>& slot = m_byIndex[index];
        m_names.Stored(index, slot.get(), definition->name, wasEmpty);
        slot = std::move(definition);
    }
    // Destroys every definition with its clips.
    void Clear() {
        m_byIndex.clear();
        m_names.Clear();
    }
    // Destroys the definitions stored under first and above.
    void RemoveFrom(SoundIndex first) {
        if (m_byIndex.EraseFrom(first)) m_names.Removed();
    }
    // Stops every voice playing a clip of a stored definition, as destroying
    // the definitions would, while keeping them (and their memory) until a
    // store replaces them.
    void StopTheirVoices();

    // The definition under index, or null.
    const SoundDefinition* Find(SoundIndex index) const {
        auto found = m_byIndex.find(index);
        return found == m_byIndex.end() ? nullptr : found->second.get();
    }
    // The lowest index whose name equals name with ASCII letters folded;
    // SOUND_INDEX_INVALID for none.
    SoundIndex IndexOf(const char* name) { return m_names.Find(name, m_byIndex); }

    const Map& ByIndex() const { return m_byIndex; }

private:
    Map m_byIndex;
    FoldedNameIndex m_names;
};

}  // namespace hx
