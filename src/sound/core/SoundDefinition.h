// The client's parsed form of one sound script entry, and how it is parsed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyvalues/KeySymbol.h"
#include "sound/core/SoundClip.h"

namespace hx {

class ClipLoader;
class KeyValues;
class LoadRecorder;

using SoundClipPtr = std::unique_ptr<SoundClip>;

// Defaults of a key that is absent from a definition.
inline constexpr float kDefaultAttn = 0.8f;
inline constexpr float kDefaultMaxDistance = 3.4028235e38f;  // largest finite float
inline constexpr float kPitchLimit = 2.0f;  // a pitch above this is taken as 1
inline constexpr const char* kDefaultClip = "misc/talk.wav";

// The values here are those of a record before parsing; the parse sets every
// field. The record owns all of its clips: the same clip name in two records,
// or twice in one, is two clips (which share the samples of their file).
struct SoundDefinition {
    std::string name = "!!UNKNOWN!!";
    int channel = 0;
    float attn = 1.0f;
    float vol = 1.0f;
    float vol_var = 1.0f;
    float pitch_min = 1.0f;
    float pitch_max = 1.0f;
    bool playlooped = false;
    float maxDistance = 1024.0f;
    std::string blend;
    SoundClipPtr clip;  // near clip, when there is no "clips" list
    std::vector<SoundClipPtr> clips;
    SoundClipPtr clip_local;
    std::vector<SoundClipPtr> clips_local;
    SoundClipPtr clip_far;
    std::vector<SoundClipPtr> clips_far;
};

struct ChannelName {
    const char* name;
    int number;
};

// Matched in this order, byte for byte.
inline constexpr ChannelName ChannelNameTable[] = {
    {"CHAN_AUTO", 0},   {"CHAN_WEAPON", 1}, {"CHAN_VOICE", 2},
    {"CHAN_ITEM", 3},   {"CHAN_BODY", 4},   {"CHAN_STREAM", 5},
    {"CHAN_STATIC", 6}, {"CHAN_NETWORKVOICE_BASE", 7},
    {"CHAN_NETWORKVOICE_END", 500},         {"CHAN_BOT", 501},
};
inline constexpr int kChannelAuto = 0;

// The table entry of a channel name, or null.
const ChannelName* FindChannel(const char* text);
// The number of a channel name; a text that names no channel (a number
// included) is CHAN_AUTO.
int ChannelNumber(const char* text);

// The keys a definition reads.
enum DefinitionKey : int {
    kKeyAttn, kKeyChannel, kKeyPitch, kKeyPitchMin, kKeyPitchMax, kKeyVol,
    kKeyVolVar, kKeyPlaylooped, kKeyMaxDistance, kKeyBlend, kKeyClips, kKeyClip,
    kKeyClipsLocal, kKeyClipLocal, kKeyClipsFar, kKeyClipFar,
    kDefinitionKeyCount
};

// Their names, as a script spells them (letter case aside).
inline constexpr const char* kDefinitionKeyNames[kDefinitionKeyCount] = {
    "attn",    "channel",     "pitch",      "pitch_min",   "pitch_max", "vol",
    "vol_var", "playlooped",  "maxDistance", "blend",      "clips",     "clip",
    "clips_local", "clip_local", "clips_far", "clip_far",
};

// The case-blind symbols of those key names, interned once per load rather
// than once per read.
struct DefinitionKeySymbols {
    KeySymbol symbol[kDefinitionKeyCount];
    static DefinitionKeySymbols Intern();
};

// Parses one child of a "SoundDefs" block against the main script's
// "attenuations" block (may be null) and loads its clips through clips.
// Null only for a null node. Clips that fail to load are reported by the
// loader and left out. With a recorder, where every field and clip came from
// is noted in its current definition record.
std::unique_ptr<SoundDefinition> BuildSoundDefinition(KeyValues* node, KeyValues* attenuations,
                                                      const DefinitionKeySymbols& symbols,
                                                      ClipLoader& clips, LoadRecorder* recorder = nullptr);

// The clip names the parse of node loads, in the order it loads them.
using ClipNameVisitor = std::function<void(const char* name)>;
void ForEachClipName(KeyValues* node, const DefinitionKeySymbols& symbols,
                     const ClipNameVisitor& visit);

}  // namespace hx
