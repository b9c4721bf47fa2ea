#include "sound/core/SoundDefinition.h"

#include <cstring>

#include "keyvalues/KeyValues.h"
#include "sound/core/LoadClip.h"

namespace hx {
namespace {

float Clamp01(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

// "attn" names an entry of the attenuations block or is a number of its own;
// the block wins only when it has an entry spelled like the text, with a
// value that is not negative.
float ReadAttenuation(KeyValues* node, KeyValues* attenuations) {
    const char* attn = node->ReadString("attn", "UNSET");
    float named = attenuations ? attenuations->ReadFloat(attn, -1.0f) : -1.0f;
    if (!(named < 0.0f)) return named;
    return node->ReadFloat("attn", kDefaultAttn);
}

// The values of a list block's children, in order; their names play no part.
void LoadClipList(KeyValues* list, std::vector<SoundClipPtr>& clips) {
    for (KeyValues* child = list->FirstChild(); child; child = child->NextSibling()) {
        if (auto clip = LoadClip(child->ReadString(nullptr, ""))) clips.push_back(std::move(clip));
    }
}

// One clip group: the list when its block exists, otherwise the single clip
// (fallback null: no clip unless the key is there).
void LoadClipGroup(KeyValues* node, const char* listKey, const char* singleKey,
                   const char* singleFallback, SoundClipPtr& single,
                   std::vector<SoundClipPtr>& list) {
    single.reset();
    if (KeyValues* block = node->LookupKey(listKey, false)) {
        LoadClipList(block, list);
        return;
    }
    if (const char* name = node->ReadString(singleKey, singleFallback)) single = LoadClip(name);
}

}  // namespace

int ChannelNumber(const char* text) {
    if (text) {
        for (const ChannelName& channel : ChannelNameTable)
            if (std::strcmp(text, channel.name) == 0) return channel.number;
    }
    return kChannelAuto;
}

// The steps run in this order because it fixes the order of the failure
// messages of clips that do not load.
std::unique_ptr<SoundDefinition> BuildSoundDefinition(KeyValues* node, KeyValues* attenuations) {
    if (!node) return nullptr;
    auto def = std::make_unique<SoundDefinition>();
    const char* name = node->KeyName();
    def->name = name ? name : "";

    def->attn = ReadAttenuation(node, attenuations);
    def->channel = ChannelNumber(node->ReadString("channel", "CHAN_AUTO"));

    // A lone pitch_min or pitch_max is ignored in favour of "pitch".
    if (node->LookupKey("pitch_min", false) && node->LookupKey("pitch_max", false)) {
        def->pitch_min = node->ReadFloat("pitch_min", 1.0f);
        def->pitch_max = node->ReadFloat("pitch_max", 1.0f);
    } else {
        def->pitch_min = def->pitch_max = node->ReadFloat("pitch", 1.0f);
    }
    if (def->pitch_min > kPitchLimit) def->pitch_min = 1.0f;
    if (def->pitch_max > kPitchLimit) def->pitch_max = 1.0f;

    def->vol = Clamp01(node->ReadFloat("vol", 1.0f));
    def->vol_var = Clamp01(node->ReadFloat("vol_var", def->vol));
    def->playlooped = node->ReadInt("playlooped", 0) != 0;
    def->maxDistance = node->ReadFloat("maxDistance", kDefaultMaxDistance);
    const char* blend = node->ReadString("blend", "");
    def->blend = blend ? blend : "";

    LoadClipGroup(node, "clips", "clip", kDefaultClip, def->clip, def->clips);
    LoadClipGroup(node, "clips_local", "clip_local", nullptr, def->clip_local, def->clips_local);
    LoadClipGroup(node, "clips_far", "clip_far", nullptr, def->clip_far, def->clips_far);
    return def;
}

}  // namespace hx
