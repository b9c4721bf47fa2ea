// The client's name lookup without walking every definition: the answer is
// the lowest index whose definition name equals the given name when ASCII
// letters are folded to lower case (other bytes compare as they are).
//
// It follows a definitions table under two rules that its owner (the
// client's DefinitionTable) keeps: every definition stored is told to
// Stored() first, and definitions are only removed all at once (the table
// emptied) or told to Removed(). An emptied table is noticed on the next
// lookup or store; a removal, or a stored definition that replaces one of
// another name, makes the index rebuild itself from the table on the next
// lookup.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ISoundSystem.h"
#include "sound/core/DefinitionsByIndex.h"
#include "sound/core/NameHashTable.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class FoldedNameIndex {
public:
    using Definitions = DefinitionsByIndex;

    void Clear() {
        m_lowest.Clear();
        m_stale = false;
    }

    // Called just before a definition named name is stored under index.
    // replaced: the definition now stored there (null for none); tableEmpty:
    // whether the table holds nothing yet.
    void Stored(SoundIndex index, const SoundDefinition* replaced, const std::string& name,
                bool tableEmpty);

    // Called after definitions were removed from the table.
    void Removed() { m_stale = true; }

    SoundIndex Find(const char* name, const Definitions& definitions);

private:
    void Rebuild(const Definitions& definitions);

    NameHashTable<true, SoundIndex> m_lowest;
    bool m_stale = false;
};

}  // namespace hx
