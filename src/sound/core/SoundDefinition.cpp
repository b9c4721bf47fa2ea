#include "sound/core/SoundDefinition.h"

#include <cstring>

#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/core/LoadClip.h"

namespace hx {
namespace {

const char* const kKeyNames[kDefinitionKeyCount] = {
    "attn",    "channel",     "pitch",      "pitch_min",   "pitch_max", "vol",
    "vol_var", "playlooped",  "maxDistance", "blend",      "clips",     "clip",
    "clips_local", "clip_local", "clips_far", "clip_far",
};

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
float ReadAttenuation(const DefinitionKeys& keys, KeyValues* attenuations) {
    const char* attn = keys.String(kKeyAttn, "UNSET");
    float named = attenuations ? attenuations->ReadFloat(attn, -1.0f) : -1.0f;
    if (!(named < 0.0f)) return named;
    return keys.Float(kKeyAttn, kDefaultAttn);
}

// The values of a list block's children, in order; their names play no part.
void LoadClipList(KeyValues* list, std::vector<SoundClipPtr>& clips) {
    for (KeyValues* child = list->FirstChild(); child; child = child->NextSibling()) {
        if (auto clip = LoadClip(child->ReadString(nullptr, ""))) clips.push_back(std::move(clip));
    }
}

// One clip group: the list when its block exists, otherwise the single clip
// (fallback null: no clip unless the key is there).
void LoadClipGroup(const DefinitionKeys& keys, DefinitionKey listKey, DefinitionKey singleKey,
                   const char* singleFallback, SoundClipPtr& single,
                   std::vector<SoundClipPtr>& list) {
    single.reset();
    if (KeyValues* block = keys[listKey]) {
        LoadClipList(block, list);
        return;
    }
    if (const char* name = keys.String(singleKey, singleFallback)) single = LoadClip(name);
}

}  // namespace

DefinitionKeySymbols DefinitionKeySymbols::Intern() {
    DefinitionKeySymbols symbols;
    CKeyValuesSystem* system = g_KeyValuesSystem.Pointer();
    for (int k = 0; k < kDefinitionKeyCount; ++k) {
        // Created if new, so a key that first appears in a later script of
        // the same load still matches; -1 only when the string space is full.
        symbols.symbol[k] = system ? system->InternName(kKeyNames[k], true) : InvalidKeySymbol;
    }
    return symbols;
}

int ChannelNumber(const char* text) {
    if (text) {
        for (const ChannelName& channel : ChannelNameTable)
            if (std::strcmp(text, channel.name) == 0) return channel.number;
    }
    return kChannelAuto;
}

std::unique_ptr<SoundDefinition> BuildSoundDefinition(KeyValues* node, KeyValues* attenuations) {
    return BuildSoundDefinition(node, attenuations, DefinitionKeySymbols::Intern());
}

// The steps run in this order because it fixes the order of the failure
// messages of clips that do not load.
std::unique_ptr<SoundDefinition> BuildSoundDefinition(KeyValues* node, KeyValues* attenuations,
                                                      const DefinitionKeySymbols& symbols) {
    if (!node) return nullptr;
    const DefinitionKeys keys(node, symbols);
    auto def = std::make_unique<SoundDefinition>();
    const char* name = node->KeyName();
    def->name = name ? name : "";

    def->attn = ReadAttenuation(keys, attenuations);
    def->channel = ChannelNumber(keys.String(kKeyChannel, "CHAN_AUTO"));

    // A lone pitch_min or pitch_max is ignored in favour of "pitch".
    if (keys[kKeyPitchMin] && keys[kKeyPitchMax]) {
        def->pitch_min = keys.Float(kKeyPitchMin, 1.0f);
        def->pitch_max = keys.Float(kKeyPitchMax, 1.0f);
    } else {
        def->pitch_min = def->pitch_max = keys.Float(kKeyPitch, 1.0f);
    }
    if (def->pitch_min > kPitchLimit) def->pitch_min = 1.0f;
    if (def->pitch_max > kPitchLimit) def->pitch_max = 1.0f;

    def->vol = Clamp01(keys.Float(kKeyVol, 1.0f));
    def->vol_var = Clamp01(keys.Float(kKeyVolVar, def->vol));
    def->playlooped = keys.Int(kKeyPlaylooped, 0) != 0;
    def->maxDistance = keys.Float(kKeyMaxDistance, kDefaultMaxDistance);
    const char* blend = keys.String(kKeyBlend, "");
    def->blend = blend ? blend : "";

    LoadClipGroup(keys, kKeyClips, kKeyClip, kDefaultClip, def->clip, def->clips);
    LoadClipGroup(keys, kKeyClipsLocal, kKeyClipLocal, nullptr, def->clip_local, def->clips_local);
    LoadClipGroup(keys, kKeyClipsFar, kKeyClipFar, nullptr, def->clip_far, def->clips_far);
    return def;
}

}  // namespace hx
