// The client side of the sound system: definitions, the voice pool, attached
// voices, music tracks. One instance per module ("SoundSystemClientV001").
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ISoundSystem.h"
#include "sound/client/ClientLimits.h"
#include "sound/client/DefinitionTable.h"
#include "sound/client/ListenerOrientation.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/PlayRequest.h"
#include "sound/client/VoicePool.h"
#include "sound/core/AddedScripts.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class KeyValues;
struct LoadReport;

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
    // The key names, the clips and the record are the load's.
    bool ParseSoundDefinition(SoundIndex index, KeyValues* node, KeyValues* attenuations,
                              const DefinitionKeySymbols& keys, ClipLoader& clips, LoadRecorder* recorder);

    // Stores a definition under index, replacing (and destroying) any there.
    void StoreDefinition(SoundIndex index, std::unique_ptr<SoundDefinition> definition) {
        m_definitions.Store(index, std::move(definition));
    }

    // Tools: every later load fills report afresh (null: none, the default).
    void AttachLoadReport(LoadReport* report) { m_loadReport = report; }

    // Read-only views for tools and tests.
    const DefinitionTable::Map& Definitions() const { return m_definitions.ByIndex(); }
    const std::list<PlayingVoice>& PlayingVoices() const { return m_playingVoices; }
    const hx::VoicePool& Voices() const { return m_voicePool; }
    hx::VoicePool& Voices() { return m_voicePool; }  // tests stop voices by hand
    int VoiceCursor() const { return m_voicePool.Cursor(); }
    MusicTrackState MusicTrack(int track) const { return m_music.State(track); }
    bool Initialised() const { return m_initialised; }
    const float* ListenerOrigin() const { return m_listenerOrigin; }
    int LocalEntity() const { return m_localEntity; }
    bool PrefersLocalVariant() const { return m_preferLocalVariant; }

private:
    // The far or near variant of one request, and the voice it starts.
    void PlayFarVariant(const SoundDefinition& definition, const PlayRequest& request);
    void PlayNearVariant(const SoundDefinition& definition, const PlayRequest& request);
    const SoundClip* PickClip(const std::vector<SoundClipPtr>& clips);
    void StartVoice(const SoundClip& clip, const PlayRequest& request, float volume, float pitch,
                    float attenuation, bool looped);
    // Plays index through the PlaySoundByIndex slot with context handed to it.
    void PlayThroughSlot(const PlayContext& context, SoundIndex index, float x, float y, float z,
                         int entity);
    void ShutdownState();
    // Stops both music players and sets both goals to 0; fades are left as they are.
    void StopMusicTracks();
    // Destroys every definition with its clips.
    void DestroyDefinitions();
    // Stops the voices playing the definitions' clips, keeping the definitions.
    void StopDefinitionVoices();

    MusicTracks& m_music;  // the module's tracks
    bool m_initialised = false;
    DefinitionTable m_definitions;  // definitionsByIndex, with its name index
    std::list<PlayingVoice> m_playingVoices;
    AddedScripts m_addedScripts;
    VoicePool m_voicePool;  // with the voice cursor
    bool m_scriptsLoaded = false;
    float m_listenerOrigin[3] = {0.0f, 0.0f, 0.0f};
    int m_localEntity = 0;
    ListenerOrientation m_listenerOrientation;  // the last valid view direction
    bool m_preferLocalVariant = false;
    // Handed by a caller to the one PlaySoundByIndex slot call it makes; taken
    // (and cleared) by that call.
    const PlayContext* m_playContext = nullptr;
    LoadReport* m_loadReport = nullptr;  // none unless a tool attaches one
};

}  // namespace hx
