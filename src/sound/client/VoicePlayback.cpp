// From a play request to a playing voice: the far or near variant, the clip
// and pitch drawn through the host, a free voice of the pool, the blend
// companion; and stopping attached voices by index and entity.
#include <cmath>
#include <limits>

#include "hostlink/HostConsole.h"
#include "sound/client/AudioSpace.h"
#include "sound/client/ClientHost.h"
#include "sound/client/SoundSystemClient.h"

namespace hx {

namespace {
constexpr float kNoMaxDistance = std::numeric_limits<float>::max();
constexpr const char* kNotRegistered = "%s has not been registered in sounds.txt\n";
}  // namespace

void CSoundSystemClient::PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity,
                                          bool) {
    auto found = definitionsByIndex.find(index);
    if (found == definitionsByIndex.end() || !found->second) return;

    // A blend chain that comes back to a definition this request has already
    // started would never end: it is cut at the first repeat.
    for (const BlendLink* link = blendChain; link; link = link->previous) {
        if (link->index != index) continue;
        auto caller = definitionsByIndex.find(blendChain->index);
        const char* callerName =
            caller != definitionsByIndex.end() && caller->second ? caller->second->name.c_str() : "";
        ConsolePrint("blend of %s leads back to %s, already started by this request; chain cut\n",
                     callerName, found->second->name.c_str());
        return;
    }

    const SoundDefinition& definition = *found->second;
    if (definition.maxDistance > kFarVariantMinDistance && definition.maxDistance < kNoMaxDistance) {
        float dx = x - listenerOrigin[0];
        float dy = y - listenerOrigin[1];
        if (std::sqrt(dx * dx + dy * dy) > definition.maxDistance) {
            PlayFarVariant(definition, index, x, y, z, entity);
            return;
        }
    }

    BlendLink link{index, blendChain};
    struct Restore {
        const BlendLink*& chain;
        const BlendLink* previous;
        ~Restore() { chain = previous; }
    } restore{blendChain, blendChain};
    blendChain = &link;
    PlayNearVariant(definition, index, x, y, z, entity);
}

const SoundClip* CSoundSystemClient::PickClip(const std::vector<SoundClipPtr>& clips) {
    int k = client::RandomInt(0, static_cast<int>(clips.size()) - 1);
    if (k < 0 || k >= static_cast<int>(clips.size())) k = 0;  // the host's answer is not trusted
    return clips[static_cast<std::size_t>(k)].get();
}

void CSoundSystemClient::PlayFarVariant(const SoundDefinition& definition, SoundIndex index,
                                        float x, float y, float z, int entity) {
    const SoundClip* clip =
        !definition.clips_far.empty() ? PickClip(definition.clips_far) : definition.clip_far.get();
    if (!clip) return;
    float pitch = client::RandomFloat(definition.pitch_min, definition.pitch_max);
    StartVoice(*clip, index, x, y, z, definition.vol_var, pitch, definition.attn, entity,
               definition.playlooped);
}

void CSoundSystemClient::PlayNearVariant(const SoundDefinition& definition, SoundIndex index,
                                         float x, float y, float z, int entity) {
    float drawnPitch = client::RandomFloat(definition.pitch_min, definition.pitch_max);
    float volume = overrideActive ? overrideVolume : definition.vol;
    float pitch = overrideActive ? static_cast<float>(overridePitch) : drawnPitch;

    const SoundClip* clip = nullptr;
    if (preferLocalVariant && !definition.clips_local.empty())
        clip = PickClip(definition.clips_local);
    else if (definition.clip_local)
        clip = !definition.clips_local.empty() ? PickClip(definition.clips_local)
                                               : definition.clip_local.get();
    else if (!definition.clips.empty())
        clip = PickClip(definition.clips);
    else
        clip = definition.clip.get();

    if (clip)
        StartVoice(*clip, index, x, y, z, volume, pitch, definition.attn, entity,
                   definition.playlooped);

    if (!definition.blend.empty()) {
        SoundIndex companion = GetSoundIndex(definition.blend.c_str());
        if (companion != SOUND_INDEX_INVALID) PlaySoundByIndex(companion, x, y, z, entity, false);
    }
}

void CSoundSystemClient::StartVoice(const SoundClip& clip, SoundIndex index, float x, float y,
                                    float z, float volume, float pitch, float attenuation,
                                    int entity, bool looped) {
    if (entity > 0) {
        if (const void* record = client::EntityRecord(entity)) {
            host::Origin origin = host::EntityOrigin(record);
            x = origin.x;
            y = origin.y;
            z = origin.z;
        }
    }
    audio::AudioVector point = client::ToAudioPoint(x, y, z);
    float volumePoints = client::VolumePoints(volume);

    int slot = m_voicePool.FindFree();
    if (slot < 0) {
        ConsolePrintAlt("too many sounds playing, cannot play %s\n", clip.name.c_str());
        return;
    }
    audio::Voice& voice = m_voicePool.At(slot);
    voice.SetBuffer(clip.buffer);
    voice.SetVolume(volumePoints);
    voice.SetPitch(pitch > 0.0f ? (pitch > kMaxPitch ? kMaxPitch : pitch) : 0.0f);
    voice.SetLoop(entity > 0 && looped);
    std::uint64_t start = m_voicePool.Claim(slot);

    bool listenersOwn = entity != 0 && entity == localEntity;
    bool positioned = clip.buffer.ChannelCount() == 1 && !listenersOwn;
    if (entity > 0)
        playingVoices.push_back(PlayingVoice{slot, entity, static_cast<std::int32_t>(volumePoints),
                                             index, client::HostTime(), !positioned, volumePoints,
                                             start});

    if (positioned) {
        voice.SetRelativeToListener(false);
        voice.SetAttenuation(attenuation);
        voice.SetMinDistance(kVoiceMinDistance);
        voice.SetPosition(point);
    } else {
        voice.SetRelativeToListener(true);
        voice.SetMinDistance(kVoiceMinDistance);
        voice.SetAttenuation(0.0f);
        voice.SetPosition({0.0f, 0.0f, 0.0f});
    }
    voice.Play();
}

void CSoundSystemClient::PlaySound(const char* name, float x, float y, float z, int entity, bool) {
    SoundIndex index = GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    PlaySoundByIndex(index, x, y, z, entity, false);
    preferLocalVariant = false;
}

void CSoundSystemClient::PlaySoundWithOverrides(const char* name, float x, float y, float z,
                                                float volume, int pitch, int entity) {
    SoundIndex index = GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    overridePitch = pitch;
    overrideVolume = volume;
    overrideActive = true;
    PlaySoundByIndex(index, x, y, z, entity, false);
    overrideActive = false;
}

void CSoundSystemClient::UseLocalVariant() { preferLocalVariant = true; }

void CSoundSystemClient::StopSoundByIndex(SoundIndex index, int entity) {
    for (auto it = playingVoices.begin(); it != playingVoices.end(); ++it) {
        if (it->entity != entity || it->index != index) continue;
        // A voice taken by a later start plays another sound: only the entry goes.
        if (m_voicePool.Owns(it->voice, it->start)) m_voicePool.At(it->voice).Stop();
        playingVoices.erase(it);
        return;
    }
}

void CSoundSystemClient::StopSound(const char* name, int entity) {
    SoundIndex index = GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    if (entity == 0) {
        ConsolePrint("Cannot stop un-owned sounds (index = %i)\n", entity);
        return;
    }
    StopSoundByIndex(index, entity);
}

}  // namespace hx
