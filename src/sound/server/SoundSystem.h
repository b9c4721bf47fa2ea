// The server side of the sound system: numbers the scripts' sounds and tells
// clients what to play. One instance per module ("SoundSystemV001").
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ISoundSystem.h"
#include "sound/core/AddedScripts.h"

namespace hx {

class CSoundSystem final : public ISoundSystem {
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

private:
    std::int32_t playSSId = 0;
    std::int32_t stopSSId = 0;
    std::int32_t playMusId = 0;
    std::int32_t stopMusId = 0;
    std::map<std::string, std::int32_t> soundIndexByName;
    AddedScripts addedScripts;
    bool scriptsLoaded = false;
    std::uint16_t soundEventIndex = 0;
};

}  // namespace hx
