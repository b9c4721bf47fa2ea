// What one load of the sound scripts did, as data: each script's outcome,
// each definition with where it was written and where each of its values came
// from, each clip's outcome and each problem. The numbering walk and the
// definition parse fill it as they go when one is attached to a sound system
// (AttachLoadReport); the module never attaches one, so a game pays nothing
// for it. The console messages of a load are the same with or without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ISoundSystem.h"
#include "keyvalues/KeyValues.h"
#include "sound/core/LoadClip.h"

namespace hx {

inline constexpr int kNoOffset = -1;

// A place in a script: the file (an index into LoadReport::files) and the
// byte offset at which the parser stood just after the key's name, or
// kNoOffset where nothing parsed it there (keys added by #base).
struct ScriptPlace {
    std::uint32_t file = 0;
    int offset = kNoOffset;
};

enum class ScriptOutcome : std::uint8_t {
    Loaded,
    Missing,          // no such file
    NotParsed,        // the file is there, but its parse reported an error
    NoAttenuations,   // main script: loading stopped there
    NoSoundDefs,
};

// The resolved fields of a definition (SoundDefinition), one record each.
enum DefinitionField : int {
    kFieldAttn, kFieldChannel, kFieldPitchMin, kFieldPitchMax, kFieldVol, kFieldVolVar,
    kFieldPlaylooped, kFieldMaxDistance, kFieldBlend,
    kDefinitionFieldCount
};

enum class ValueSource : std::uint8_t {
    Default,       // no key: the default value
    Given,         // the key's value as written
    Named,         // attn: an entry of the main script's attenuations block
    Clamped,       // given, but outside what the parse allows: replaced
    Unrecognised,  // channel: a text that names no channel, taken as CHAN_AUTO
};

struct FieldRecord {
    ValueSource source = ValueSource::Default;
    int key = -1;                         // the DefinitionKey read; -1 for none
    KeyValueType type = ValueNone;        // of the value as parsed
    std::string raw;                      // the value as written ("" without a key)
    ScriptPlace place;
};

enum class KeyUse : std::uint8_t {
    Unknown,      // no definition key has this name
    Repeated,     // a later occurrence: only the first is read
    Ignored,      // pitch_min or pitch_max without the other: "pitch" is read
};

struct KeyRecord {
    std::string name;
    KeyUse use = KeyUse::Unknown;
    ScriptPlace place;
};

enum ClipGroupIndex : int { kGroupNear, kGroupLocal, kGroupFar, kClipGroupCount };

enum class ClipSource : std::uint8_t {
    None,     // no key: the group is empty
    List,     // the group's list block ("clips", "clips_local", "clips_far")
    Single,   // the group's single key ("clip", ...)
    Default,  // near group without either key: the default clip
};

struct ClipGroupRecord {
    ClipSource from = ClipSource::None;
    int listSize = 0;  // children of the list block
    ScriptPlace place;
};

struct ClipRecord {
    int group = kGroupNear;
    ClipSource from = ClipSource::None;
    std::string name;  // as the script gave it
    ClipLoadResult result;
    ScriptPlace place;
};

struct DefinitionRecord {
    SoundIndex index = 0;
    std::string name;
    std::uint32_t script = 0;  // the script whose "SoundDefs" holds it (files index)
    ScriptPlace place;         // where its name was read (an included file, maybe)
    bool isBlock = true;       // false: a plain value, every key absent
    FieldRecord fields[kDefinitionFieldCount];
    ClipGroupRecord groups[kClipGroupCount];
    std::vector<ClipRecord> clips;      // every reference, loaded or not, in load order
    std::vector<KeyRecord> unusedKeys;  // keys the parse did not read
};

struct ScriptRecord {
    std::uint32_t file = 0;
    ScriptOutcome outcome = ScriptOutcome::Loaded;
};

enum class LoadProblemKind : std::uint8_t {
    ScriptMissing,
    ScriptNotParsed,
    AttenuationsUndefined,
    SoundDefsUndefined,
    ParseError,     // details: the parser's message
    IncludeFailed,  // details: the path the directive formed
    ClipFailed,     // details: the clip name
    // A top-level block after a script's first, which is never read, holds
    // "SoundDefs". details: that block's name; offset: where its name ended.
    SoundDefsOutsideFirstBlock,
};

struct LoadProblem {
    LoadProblemKind kind = LoadProblemKind::ParseError;
    std::string sound;          // "" when it concerns no one sound
    std::uint32_t script = 0;   // the file it is in (files index)
    std::string details;
    int offset = kNoOffset;     // where in that file
    // Parse errors: the innermost block being read, where its name was read.
    std::string block;
    int blockOffset = kNoOffset;
    // Parse errors outside every block: the outer key being read, as the
    // parser took its name, and where that name ended.
    std::string outerKey;
    int outerKeyOffset = kNoOffset;
};

struct LoadReport {
    std::vector<std::string> files;  // every file named in the report, first mention first
    std::vector<ScriptRecord> scripts;  // main script first, then the added ones read
    std::vector<DefinitionRecord> definitions;  // in numbering order
    std::vector<LoadProblem> problems;          // in the order they arose

    void Clear() { *this = LoadReport{}; }
};

// Names for printing.
const char* FieldName(DefinitionField field);
const char* ClipGroupName(int group);

}  // namespace hx
