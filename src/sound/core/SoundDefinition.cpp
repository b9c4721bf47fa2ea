#include "sound/core/SoundDefinition.h"

#include <cstring>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/core/DefinitionNotes.h"
#include "sound/core/LoadClip.h"

namespace hx {
namespace {

float Clamp01(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

// The first child of the definition under each key name, found in one pass
// over the children: what LookupKey gives for each name, without interning
// every name again for every definition.
struct DefinitionKeys {
    KeyValues* found[kDefinitionKeyCount] = {};

    DefinitionKeys(KeyValues* node, const DefinitionKeySymbols& symbols) {
        for (KeyValues* child = node->FirstChild(); child; child = child->NextSibling()) {
            KeySymbol symbol = child->NameSymbol();
            for (int k = 0; k < kDefinitionKeyCount; ++k)
                if (symbol == symbols.symbol[k] && !found[k]) found[k] = child;
        }
    }
    KeyValues* operator[](DefinitionKey key) const { return found[key]; }

    // The reads of KeyValues on the key's node (a null path is the node).
    const char* String(DefinitionKey key, const char* fallback) const {
        return found[key] ? found[key]->ReadString(nullptr, fallback) : fallback;
    }
    float Float(DefinitionKey key, float fallback) const {
        return found[key] ? found[key]->ReadFloat(nullptr, fallback) : fallback;
    }
    int Int(DefinitionKey key, int fallback) const {
        return found[key] ? found[key]->ReadInt(nullptr, fallback) : fallback;
    }
};

// "attn" names an entry of the attenuations block or is a number of its own;
// the block wins only when it has an entry spelled like the text, with a
// value that is not negative.
float ReadAttenuation(const DefinitionKeys& keys, KeyValues* attenuations, DefinitionNotes& notes) {
    const char* attn = keys.String(kKeyAttn, "UNSET");
    float named = attenuations ? attenuations->ReadFloat(attn, -1.0f) : -1.0f;
    if (!(named < 0.0f)) {
        notes.Field(kFieldAttn, ValueSource::Named, kKeyAttn);
        return named;
    }
    notes.ReadField(kFieldAttn, kKeyAttn, false);
    return keys.Float(kKeyAttn, kDefaultAttn);
}

struct ClipGroupKeys {
    DefinitionKey list;
    DefinitionKey single;
    const char* singleFallback;  // null: no clip unless the key is there
};
constexpr ClipGroupKeys kNearGroup{kKeyClips, kKeyClip, kDefaultClip};
constexpr ClipGroupKeys kLocalGroup{kKeyClipsLocal, kKeyClipLocal, nullptr};
constexpr ClipGroupKeys kFarGroup{kKeyClipsFar, kKeyClipFar, nullptr};
constexpr ClipGroupKeys kClipGroups[] = {kNearGroup, kLocalGroup, kFarGroup};

// The names of one clip group: the values of the list block's children when
// the block exists (their names play no part), otherwise the single clip.
template <class ListName, class SingleName>
void VisitClipGroup(const DefinitionKeys& keys, const ClipGroupKeys& group, ListName listName,
                    SingleName singleName) {
    if (KeyValues* block = keys[group.list]) {
        for (KeyValues* child = block->FirstChild(); child; child = child->NextSibling())
            listName(child->ReadString(nullptr, ""));
        return;
    }
    if (const char* name = keys.String(group.single, group.singleFallback)) singleName(name);
}

// One clip group loaded, in the order VisitClipGroup names its clips, each
// noted with the place it was named at.
void LoadClipGroup(const DefinitionKeys& keys, int index, const ClipGroupKeys& group, ClipLoader& clips,
                   SoundClipPtr& single, std::vector<SoundClipPtr>& list, DefinitionNotes& notes) {
    single.reset();
    if (KeyValues* block = keys[group.list]) {
        notes.Group(index, ClipSource::List, group.list);
        std::size_t named = 0;  // room for all, in one allocation
        for (KeyValues* child = block->FirstChild(); child; child = child->NextSibling()) ++named;
        list.reserve(named);
        for (KeyValues* child = block->FirstChild(); child; child = child->NextSibling()) {
            if (auto clip = notes.LoadClip(clips, index, ClipSource::List, child->ReadString(nullptr, ""), child))
                list.push_back(std::move(clip));
        }
        return;
    }
    KeyValues* key = keys[group.single];
    const char* name = keys.String(group.single, group.singleFallback);
    const ClipSource from = key ? ClipSource::Single : name ? ClipSource::Default : ClipSource::None;
    notes.Group(index, from, key ? group.single : -1);
    if (name) single = notes.LoadClip(clips, index, from, name, key);
}

}  // namespace

DefinitionKeySymbols DefinitionKeySymbols::Intern() {
    DefinitionKeySymbols symbols;
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    for (int k = 0; k < kDefinitionKeyCount; ++k) {
        // Created if new, so a key that first appears in a later script of
        // the same load still matches; -1 only when the string space is full.
        symbols.symbol[k] = system ? system->InternName(kDefinitionKeyNames[k], true) : InvalidKeySymbol;
    }
    return symbols;
}

const ChannelName* FindChannel(const char* text) {
    if (text) {
        for (const ChannelName& channel : ChannelNameTable)
            if (std::strcmp(text, channel.name) == 0) return &channel;
    }
    return nullptr;
}

int ChannelNumber(const char* text) {
    const ChannelName* channel = FindChannel(text);
    return channel ? channel->number : kChannelAuto;
}

void ForEachClipName(KeyValues* node, const DefinitionKeySymbols& symbols,
                     const ClipNameVisitor& visit) {
    if (!node) return;
    const DefinitionKeys keys(node, symbols);
    for (const ClipGroupKeys& group : kClipGroups) VisitClipGroup(keys, group, visit, visit);
}

// The steps run in this order because it fixes the order of the failure
// messages of clips that do not load.
std::unique_ptr<SoundDefinition> BuildSoundDefinition(KeyValues* node, KeyValues* attenuations,
                                                      const DefinitionKeySymbols& symbols,
                                                      ClipLoader& clips, LoadRecorder* recorder) {
    if (!node) return nullptr;
    clips.Reached(node, symbols);
    const DefinitionKeys keys(node, symbols);
    DefinitionNotes notes(recorder, node, keys.found);
    auto def = std::make_unique<SoundDefinition>();
    const char* name = node->KeyName();
    def->name = name ? name : "";

    def->attn = ReadAttenuation(keys, attenuations, notes);
    const char* channel = keys.String(kKeyChannel, "CHAN_AUTO");
    def->channel = ChannelNumber(channel);
    if (notes) {
        const bool named = channel && FindChannel(channel) != nullptr;
        notes.Field(kFieldChannel, !keys[kKeyChannel] ? ValueSource::Default
                                   : named            ? ValueSource::Given
                                                      : ValueSource::Unrecognised,
                    kKeyChannel);
    }

    // A lone pitch_min or pitch_max is ignored in favour of "pitch".
    const bool range = keys[kKeyPitchMin] && keys[kKeyPitchMax];
    if (range) {
        def->pitch_min = keys.Float(kKeyPitchMin, 1.0f);
        def->pitch_max = keys.Float(kKeyPitchMax, 1.0f);
    } else {
        def->pitch_min = def->pitch_max = keys.Float(kKeyPitch, 1.0f);
    }
    const bool minReplaced = def->pitch_min > kPitchLimit;
    const bool maxReplaced = def->pitch_max > kPitchLimit;
    if (minReplaced) def->pitch_min = 1.0f;
    if (maxReplaced) def->pitch_max = 1.0f;
    notes.ReadField(kFieldPitchMin, range ? kKeyPitchMin : kKeyPitch, minReplaced);
    notes.ReadField(kFieldPitchMax, range ? kKeyPitchMax : kKeyPitch, maxReplaced);

    const float vol = keys.Float(kKeyVol, 1.0f);
    def->vol = Clamp01(vol);
    notes.ReadField(kFieldVol, kKeyVol, def->vol != vol);
    const float volVar = keys.Float(kKeyVolVar, def->vol);
    def->vol_var = Clamp01(volVar);
    notes.ReadField(kFieldVolVar, kKeyVolVar, def->vol_var != volVar);
    def->playlooped = keys.Int(kKeyPlaylooped, 0) != 0;
    notes.ReadField(kFieldPlaylooped, kKeyPlaylooped, false);
    def->maxDistance = keys.Float(kKeyMaxDistance, kDefaultMaxDistance);
    notes.ReadField(kFieldMaxDistance, kKeyMaxDistance, false);
    const char* blend = keys.String(kKeyBlend, "");
    def->blend = blend ? blend : "";
    notes.ReadField(kFieldBlend, kKeyBlend, false);

    LoadClipGroup(keys, kGroupNear, kNearGroup, clips, def->clip, def->clips, notes);
    LoadClipGroup(keys, kGroupLocal, kLocalGroup, clips, def->clip_local, def->clips_local, notes);
    LoadClipGroup(keys, kGroupFar, kFarGroup, clips, def->clip_far, def->clips_far, notes);
    return def;
}

}  // namespace hx
