/*
 * Copies what the parse of one definition found into the recorder's current record. The
 * constructor first saves the type and text of each key found and lists the keys left unread;
 * Field, Group and LoadClip then fill in the record as the parse goes on. With no recorder or no
 * current record, only the clip loading itself still happens.
 */
#include "sound/core/DefinitionNotes.h"

#include "keyvalues/KeyValues.h"
#include "sound/core/LoadClip.h"

namespace hx {

// Keeps a reference to the caller's array, not a copy, so found must outlive this object.
DefinitionNotes::DefinitionNotes(LoadRecorder* recorder, KeyValues* node,
                                 KeyValues* const (&found)[kDefinitionKeyCount])
    : m_recorder(recorder), m_record(recorder ? recorder->Current() : nullptr), m_found(found) {
    if (!m_record) return;
    m_type.assign(kDefinitionKeyCount, ValueNone);
    m_raw.resize(kDefinitionKeyCount);
    for (int k = 0; k < kDefinitionKeyCount; ++k) {
        if (!found[k]) continue;
        m_type[static_cast<std::size_t>(k)] = found[k]->ValueType();
        m_raw[static_cast<std::size_t>(k)] = ValueText(found[k]);
    }
    NoteUnusedKeys(node);
}

void DefinitionNotes::Field(DefinitionField field, ValueSource source, int key) {
    if (!m_record) return;
    FieldRecord& record = m_record->fields[field];
    record.source = source;
    // A key the definition lacks is stored as -1, and type, text and place are then left alone.
    record.key = key >= 0 && m_found[key] ? key : -1;
    if (record.key < 0) return;
    record.type = m_type[static_cast<std::size_t>(key)];
    record.raw = m_raw[static_cast<std::size_t>(key)];
    record.place = m_recorder->PlaceOf(m_found[key]);
}

void DefinitionNotes::Group(int group, ClipSource from, int key) {
    if (!m_record) return;
    ClipGroupRecord& record = m_record->groups[group];
    record.from = from;
    // A group with no key of its own is placed at the definition itself.
    if (key < 0 || !m_found[key]) {
        record.place = m_record->place;
        return;
    }
    record.place = m_recorder->PlaceOf(m_found[key]);
    if (from == ClipSource::List)
        for (KeyValues* child = m_found[key]->FirstChild(); child; child = child->NextSibling()) ++record.listSize;
}

SoundClipPtr DefinitionNotes::LoadClip(ClipLoader& clips, int group, ClipSource from, const char* name,
                                       KeyValues* node) {
    // The clip is loaded either way; only the noting is skipped.
    if (!m_record) return clips.Load(name);
    ClipRecord record;
    record.group = group;
    record.from = from;
    record.name = name ? name : "";
    record.place = node ? m_recorder->PlaceOf(node) : m_record->place;
    SoundClipPtr clip = clips.Load(name, record.result);
    // Must come before the move below, which takes the name out of record.
    if (!clip) m_recorder->Problem(LoadProblemKind::ClipFailed, record.name);
    m_record->clips.push_back(std::move(record));
    return clip;
}

void DefinitionNotes::NoteUnusedKeys(KeyValues* node) {
    for (KeyValues* child = node->FirstChild(); child; child = child->NextSibling()) {
        int key = -1;
        for (int k = 0; k < kDefinitionKeyCount && key < 0; ++k)
            if (m_found[k] && child->NameSymbol() == m_found[k]->NameSymbol()) key = k;
        KeyUse use = KeyUse::Unknown;
        if (key >= 0) {
            // m_found holds the first child of each name, so of two children with the same key the
            // first is skipped here and the second noted as Repeated.
            if (m_found[key] == child) continue;
            use = KeyUse::Repeated;
        }
        const char* name = child->KeyName();
        m_record->unusedKeys.push_back({name ? name : "", use, m_recorder->PlaceOf(child)});
    }
    // A lone pitch_min or pitch_max: "pitch" is read instead.
    if (m_found[kKeyPitchMin] != nullptr) {
        // The loop above skipped this child as found, so a lone bound is added here; with both
        // bounds present nothing is.
        if (!m_found[kKeyPitchMax])
            m_record->unusedKeys.push_back({m_found[kKeyPitchMin]->KeyName(), KeyUse::Ignored,
                                            m_recorder->PlaceOf(m_found[kKeyPitchMin])});
    } else if (m_found[kKeyPitchMax]) {
        m_record->unusedKeys.push_back({m_found[kKeyPitchMax]->KeyName(), KeyUse::Ignored,
                                        m_recorder->PlaceOf(m_found[kKeyPitchMax])});
    }
}

}  // namespace hx
