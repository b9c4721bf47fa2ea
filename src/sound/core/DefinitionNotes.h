// What the definition parse tells a load report about one definition: the
// source of each field, each clip group and clip, and the keys it did not
// read. Without a recorder every call does nothing.
#pragma once

#include <string>
#include <vector>

#include "sound/core/LoadClip.h"
#include "sound/core/LoadRecorder.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class DefinitionNotes {
public:
    // found: the first child under each definition key (null when absent).
    // Takes each given key's value as written before the parse reads it:
    // reading a number as text converts the node in place.
    DefinitionNotes(LoadRecorder* recorder, KeyValues* node, KeyValues* const (&found)[kDefinitionKeyCount]);

    explicit operator bool() const { return m_record != nullptr; }

    void Field(DefinitionField field, ValueSource source, int key);
    // A field read from a key: Given, or Clamped when the parse replaced it.
    void ReadField(DefinitionField field, int key, bool replaced) {
        if (m_record) Field(field, !m_found[key] ? ValueSource::Default : replaced ? ValueSource::Clamped : ValueSource::Given, key);
    }
    void Group(int group, ClipSource from, int key);
    // Loads the clip as LoadClip does, noting its outcome.
    SoundClipPtr LoadClip(ClipLoader& clips, int group, ClipSource from, const char* name, KeyValues* node);

private:
    void NoteUnusedKeys(KeyValues* node);

    LoadRecorder* m_recorder = nullptr;
    DefinitionRecord* m_record = nullptr;
    KeyValues* const (&m_found)[kDefinitionKeyCount];
    // Filled only with a recorder: without one a parse makes no strings here.
    std::vector<KeyValueType> m_type;
    std::vector<std::string> m_raw;
};

}  // namespace hx
