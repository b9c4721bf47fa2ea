// The server side of the sound system: numbers the scripts' sounds and tells
// clients what to play. One instance per module ("SoundSystemV001").
//
// Not final on purpose: the operations call each other through the object's
// own slots, and a final class would let the compiler bind those calls
// directly and skip an override of a slot.
#pragma once

#include <cstdint>
#include <string>

#include "ISoundSystem.h"
#include "sound/core/AddedScripts.h"
#include "sound/server/ServerNameIndex.h"

namespace hx {

// The engine event that carries every sound, and the four user messages.
inline constexpr const char* kSoundEventName = "scripts/sounds.txt";
inline constexpr int kSoundEventType = 1;
inline constexpr int kVariableBodySize = -1;
inline constexpr int kEventFlags = 2;            // every sound event
inline constexpr int kEventFlagsOwnedFlag = 3;   // flag set and an owning entity
inline constexpr int kDestinationStop = 0;       // "StopSS"
inline constexpr int kDestinationAll = 2;        // "PlayMus" without origin, "StopMus"
inline constexpr int kDestinationAtOrigin = 7;   // "PlayMus" with origin

class CSoundSystem : public ISoundSystem {
public:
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

    // Read-only views for tools and tests.

private:
    ISoundSystem* Slots() { return this; }
    void AssignIndex(const char* name, std::int32_t index);
    void SendStop(SoundIndex index, int entity);
    void SendPlayMusic(int destination, const float* origin, const char* music, bool loop);

    std::int32_t m_playSSId = 0;
    std::int32_t m_stopSSId = 0;
    std::int32_t m_playMusId = 0;
    std::int32_t m_stopMusId = 0;
    // Answers GetSoundIndex as the walk over the names in byte order would.
    ServerNameIndex m_soundIndexByName;
    AddedScripts m_addedScripts;
    bool m_scriptsLoaded = false;
    std::uint16_t m_soundEventIndex = 0;
};

}  // namespace hx
