// The client side of the sound system: definitions, the voice pool, attached
// voices, music tracks. One instance per module ("SoundSystemClientV001").
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ISoundSystem.h"
#include "sound/client/ClientLimits.h"
#include "sound/client/MusicPlayers.h"
#include "sound/client/VoicePool.h"
#include "sound/core/AddedScripts.h"
#include "sound/core/FoldedNameIndex.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class KeyValues;

// A voice that follows its entity (entity always above 0).
struct PlayingVoice {
    int voice;  // slot of the voice pool
    std::int32_t entity;
    std::int32_t volume;  // start volume, whole points 0..100
    SoundIndex index;
    float startTime;
    // Kept so that the per-frame pass asks OpenAL nothing it already knows.
    bool relative;        // plays relative to the listener (stays there)
    float appliedVolume;  // the volume last given to the voice
    std::uint64_t start;  // the voice's start that this entry follows
};

struct MusicTrackState {
    // The track's module-wide player as of the last HUD_Init (a view for tools
    // and tests; null before the first HUD_Init).
    const audio::MusicStream* player = nullptr;
    std::int32_t fade = 0;  // 0 steady, 1 fading in, 2 fading out
    float goalVolume = 0.0f;
    float lastUpdate = 0.0f;
};

// Not final: the operations reach each other through the object's own slots,
// so an override of a slot is honoured from inside as well.
class CSoundSystemClient : public ISoundSystem {
public:
    CSoundSystemClient();

    // ISoundSystem, slots 0-17.
    void Init() override;
    void Shutdown() override;
    void PrecacheSoundEvent() override;
    void AddScript(const char* path) override;
    void LoadScripts(bool reload) override;
    SoundIndex GetSoundIndex(const char* name) override;
    void PlaySoundWithOverrides(const char* name, float x, float y, float z, float volume,
                                int pitch, int entity) override;
    void PlaySound(const char* name, float x, float y, float z, int entity, bool flag) override;
    void StopSound(const char* name, int entity) override;
    void PlayMusicTo(float x, float y, float z, const char* music, bool loop) override;
    void PlayMusic(const char* music, bool loop) override;
    void StopMusic() override;
    void HUD_Init() override;
    void Update(float px, float py, float pz, float fx, float fy, float fz, float u0, float u1,
                float u2, int localEntity) override;
    void RegisterMessages() override;
    void UseLocalVariant() override;
    void PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity,
                          bool flag) override;
    void StopSoundByIndex(SoundIndex index, int entity) override;

    // Slots 18 and 19, client only.
    virtual ~CSoundSystemClient();
    virtual void UpdateAttachedVoices();

    // Stores a parsed definition under index; false only for a null node.
    bool ParseSoundDefinition(SoundIndex index, KeyValues* node, KeyValues* attenuations);

    // Stores a definition under index, replacing (and destroying) any there.
    void StoreDefinition(SoundIndex index, std::unique_ptr<SoundDefinition> definition) {
        bool tableEmpty = definitionsByIndex.empty();
        std::unique_ptr<SoundDefinition>& slot = definitionsByIndex[index];
        nameIndex.Stored(index, slot.get(), definition->name, tableEmpty);
        slot = std::move(definition);
    }

    // Read-only views for tools and tests.
    const std::map<SoundIndex, std::unique_ptr<SoundDefinition>>& Definitions() const {
        return definitionsByIndex;
    }
    const std::list<PlayingVoice>& PlayingVoices() const { return playingVoices; }
    const hx::VoicePool& Voices() const { return m_voicePool; }
    hx::VoicePool& Voices() { return m_voicePool; }  // tests stop voices by hand
    int VoiceCursor() const { return m_voicePool.Cursor(); }
    const MusicTrackState& MusicTrack(int track) const { return music[track]; }
    bool Initialised() const { return initialised; }
    bool ScriptsLoaded() const { return scriptsLoaded; }
    const float* ListenerOrigin() const { return listenerOrigin; }
    int LocalEntity() const { return localEntity; }
    bool PrefersLocalVariant() const { return preferLocalVariant; }

private:
    // One definition started by the current play request; the links run back
    // through the blend companions to the request's first definition.
    struct BlendLink {
        SoundIndex index;
        const BlendLink* previous;
    };

    void PlayFarVariant(const SoundDefinition& definition, SoundIndex index, float x, float y,
                        float z, int entity);
    void PlayNearVariant(const SoundDefinition& definition, SoundIndex index, float x, float y,
                         float z, int entity);
    const SoundClip* PickClip(const std::vector<SoundClipPtr>& clips);
    void ShutdownState();
    void StartVoice(const SoundClip& clip, SoundIndex index, float x, float y, float z,
                    float volume, float pitch, float attenuation, int entity, bool looped);
    void StartTrack(int track, const char* path, bool loop);
    void FadeStep(int track, float target);
    // Stops both music players and sets both goals to 0; fades are left as they are.
    void StopMusicTracks();
    // Destroys every definition with its clips.
    void DestroyDefinitions();

    bool initialised = false;
    std::map<SoundIndex, std::unique_ptr<SoundDefinition>> definitionsByIndex;
    std::list<PlayingVoice> playingVoices;
    AddedScripts addedScripts;
    VoicePool m_voicePool;  // with the voice cursor
    MusicTrackState music[kMusicTracks];
    bool scriptsLoaded = false;
    float listenerOrigin[3] = {0.0f, 0.0f, 0.0f};
    int localEntity = 0;
    bool preferLocalVariant = false;
    bool overrideActive = false;
    float overrideVolume = 0.0f;
    int overridePitch = 0;
    const BlendLink* blendChain = nullptr;  // set only while a play request runs

    // Script loading (ClientScripts.cpp): answers GetSoundIndex without
    // walking definitionsByIndex.
    FoldedNameIndex nameIndex;
};

}  // namespace hx
