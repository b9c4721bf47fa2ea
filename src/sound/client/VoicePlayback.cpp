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

// The rolloff factor a positioned voice gets for an attenuation. OpenAL
// refuses a negative or non-finite factor and keeps the source's previous
// one, which would be that of whatever sound the voice played before; so,
// as volume and pitch are, it is clamped: below 0 gives 0 (no fall with
// distance), infinity the largest finite factor, and NaN, which has no
// place in that order, the default attenuation.
float RolloffFactor(float attenuation) {
    if (std::isnan(attenuation)) return kDefaultAttn;
    if (attenuation < 0.0f) return 0.0f;
    return std::fmin(attenuation, std::numeric_limits<float>::max());
}
}  // namespace

void CSoundSystemClient::PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity,
                                          bool) {
    // A caller's context reaches this call only, not the ones it makes.
    const PlayContext* context = m_playContext;
    m_playContext = nullptr;
    PlayOptions options;
    options.preferLocal = m_preferLocalVariant;
    // A context's options replace the local ones whole, preferLocal included; without a context
    // only preferLocal carries over from the member.
    const PlayRequest request{index, x, y, z, entity, context ? context->options : options,
                              context ? context->companionOf : nullptr};

    const SoundDefinition* found = m_definitions.Find(index);
    if (!found) return;

    // A blend chain that comes back to a definition this request has already
    // started would never end: it is cut at the first repeat.
    for (const PlayRequest* earlier = request.companionOf; earlier; earlier = earlier->companionOf) {
        // With A blending to B and B back to A, the second request for A walks B, then A, and
        // stops there; the message names B, the direct caller.
        if (earlier->index != index) continue;
        const SoundDefinition* caller = m_definitions.Find(request.companionOf->index);
        ConsolePrint("blend of %s leads back to %s, already started by this request; chain cut\n",
                     caller ? caller->name.c_str() : "", found->name.c_str());
        return;
    }

    const SoundDefinition& definition = *found;
    // Only x and y count, so height never selects the far variant. A sound 300 and 400 units off
    // is 500 away: a maxDistance of 450 gives far, one of 500 still near, if both exceed
    // kFarVariantMinDistance. The point tested is the request's, not the entity origin that
    // StartVoice may use later.
    if (definition.maxDistance > kFarVariantMinDistance && definition.maxDistance < kNoMaxDistance) {
        float dx = x - m_listenerOrigin[0];
        float dy = y - m_listenerOrigin[1];
        if (std::sqrt(dx * dx + dy * dy) > definition.maxDistance) {
            PlayFarVariant(definition, request);
            return;
        }
    }
    PlayNearVariant(definition, request);
}

// Hands options and the blend chain to PlaySoundByIndex through m_playContext, since its
// parameters have no room for them. The context and the requests it links live on the stacks of
// callers still running, so the pointer must not outlast this call.
void CSoundSystemClient::PlayThroughSlot(const PlayContext& context, SoundIndex index, float x,
                                         float y, float z, int entity) {
    m_playContext = &context;
    PlaySoundByIndex(index, x, y, z, entity, false);
    m_playContext = nullptr;  // an override of the slot may not have taken it
}

// The list must not be empty, as the fallback index 0 has to exist; each caller tests that first.
const SoundClip* CSoundSystemClient::PickClip(const std::vector<SoundClipPtr>& clips) {
    int k = client::RandomInt(0, static_cast<int>(clips.size()) - 1);
    if (k < 0 || k >= static_cast<int>(clips.size())) k = 0;  // the host's answer is not trusted
    return clips[static_cast<std::size_t>(k)].get();
}

// Takes its volume from vol_var and its pitch from the definition, leaves the request's overrides
// unread and starts no blend companion.
void CSoundSystemClient::PlayFarVariant(const SoundDefinition& definition,
                                        const PlayRequest& request) {
    const SoundClip* clip =
        !definition.clips_far.empty() ? PickClip(definition.clips_far) : definition.clip_far.get();
    if (!clip) return;
    float pitch = client::RandomFloat(definition.pitch_min, definition.pitch_max);
    StartVoice(*clip, request, definition.vol_var, pitch, definition.attn, definition.playlooped);
}

void CSoundSystemClient::PlayNearVariant(const SoundDefinition& definition,
                                         const PlayRequest& request) {
    const PlayOptions& options = request.options;
    // Drawn even when overrides discard it, so the host's random numbers are used up in the same
    // order either way.
    float drawnPitch = client::RandomFloat(definition.pitch_min, definition.pitch_max);
    float volume = options.overrides ? options.volume : definition.vol;
    float pitch = options.overrides ? static_cast<float>(options.pitch) : drawnPitch;

    const SoundClip* clip = nullptr;
    // The local list wins when asked for. Without that wish, a set clip_local still selects the
    // local sounds, its list before the single clip; a local list alone is passed over for clips,
    // then clip.
    if (options.preferLocal && !definition.clips_local.empty())
        clip = PickClip(definition.clips_local);
    else if (definition.clip_local)
        clip = !definition.clips_local.empty() ? PickClip(definition.clips_local)
                                               : definition.clip_local.get();
    else if (!definition.clips.empty())
        clip = PickClip(definition.clips);
    else
        clip = definition.clip.get();

    if (clip) StartVoice(*clip, request, volume, pitch, definition.attn, definition.playlooped);

    // Reached even when no clip was found, so a definition without a clip can still start its
    // companion. The companion goes through PlaySoundByIndex and gets its own distance test and
    // repeat check.
    if (!definition.blend.empty()) {
        SoundIndex companion = GetSoundIndex(definition.blend.c_str());
        // The companion gets this request's options and remembers the chain.
        if (companion != SOUND_INDEX_INVALID)
            PlayThroughSlot(PlayContext{options, &request}, companion, request.x, request.y,
                            request.z, request.entity);
    }
}

void CSoundSystemClient::StartVoice(const SoundClip& clip, const PlayRequest& request, float volume,
                                    float pitch, float attenuation, bool looped) {
    const int entity = request.entity;
    float x = request.x, y = request.y, z = request.z;
    if (entity > 0) {
        if (const void* record = client::EntityRecord(entity)) {
            host::Origin origin = host::EntityOrigin(record);
            x = origin.x;
            y = origin.y;
            z = origin.z;
        }
    }
    // OpenAL would play such a voice at the listener at full level.
    if (!client::IsFinite(x, y, z)) {
        const SoundDefinition* definition = m_definitions.Find(request.index);
        ConsolePrint("cannot play %s: its origin (%g %g %g) is not a finite position\n",
                     definition ? definition->name.c_str() : clip.name.c_str(), x, y, z);
        return;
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

    bool listenersOwn = entity != 0 && entity == m_localEntity;
    bool positioned = clip.buffer.ChannelCount() == 1 && !listenersOwn;
    if (entity > 0)
        m_playingVoices.push_back(PlayingVoice{slot, entity, static_cast<std::int32_t>(volumePoints),
                                               request.index, client::HostTime(), !positioned,
                                               volumePoints, start});

    if (positioned) {
        voice.SetRelativeToListener(false);
        voice.SetAttenuation(RolloffFactor(attenuation));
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
        // A null name is replaced before printing, because %s needs a valid string.
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    PlaySoundByIndex(index, x, y, z, entity, false);
    // Cleared after the call, not before, because PlaySoundByIndex reads the flag when it has no
    // context.
    m_preferLocalVariant = false;
}

void CSoundSystemClient::PlaySoundWithOverrides(const char* name, float x, float y, float z,
                                                float volume, int pitch, int entity) {
    SoundIndex index = GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    PlayOptions options;
    options.overrides = true;
    options.volume = volume;
    options.pitch = pitch;
    options.preferLocal = m_preferLocalVariant;
    // The null link starts a new blend chain, and the temporary context lives until the call
    // returns.
    PlayThroughSlot(PlayContext{options, nullptr}, index, x, y, z, entity);
}

void CSoundSystemClient::UseLocalVariant() { m_preferLocalVariant = true; }

// Ends one matching entry per call, the first in the list; if an entity plays the same sound
// twice, the second goes on. Returning right after the erase keeps the invalidated iterator from
// being used.
void CSoundSystemClient::StopSoundByIndex(SoundIndex index, int entity) {
    for (auto it = m_playingVoices.begin(); it != m_playingVoices.end(); ++it) {
        if (it->entity != entity || it->index != index) continue;
        // A voice taken by a later start plays another sound: only the entry goes.
        if (m_voicePool.Owns(it->voice, it->start)) m_voicePool.At(it->voice).Stop();
        m_playingVoices.erase(it);
        return;
    }
}

void CSoundSystemClient::StopSound(const char* name, int entity) {
    SoundIndex index = GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, name ? name : "(null)");
        return;
    }
    // StartVoice keeps no entry for entity 0, so there would be nothing to find.
    if (entity == 0) {
        ConsolePrint("Cannot stop un-owned sounds (index = %i)\n", entity);
        return;
    }
    StopSoundByIndex(index, entity);
}

}  // namespace hx
