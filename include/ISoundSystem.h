// Scripted positional sound, server side ("SoundSystemV001") and client side
// ("SoundSystemClientV001"). The declaration order is the slot order and so
// the ABI: never reorder, insert or remove a member.
#pragma once

#include <cstdint>

// Declares one abstract interface that serves both the server and the client name, so a change to
// its slots affects both sides at once. Sounds can be addressed by name or by a number:
// GetSoundIndex turns a name into the SoundIndex that PlaySoundByIndex and StopSoundByIndex take.
// The interface holds no state of its own.
#define SOUNDSYSTEM_SERVER_VERSION "SoundSystemV001"
#define SOUNDSYSTEM_CLIENT_VERSION "SoundSystemClientV001"

using SoundIndex = std::uint32_t;
// This is 0xFFFF, not the largest value of the 32-bit type, so a test against -1 or UINT32_MAX
// would miss it.
inline constexpr SoundIndex SOUND_INDEX_INVALID = 65535;

class ISoundSystem {
public:
    virtual void Init() = 0;                                            // 0
    virtual void Shutdown() = 0;                                        // 1
    virtual void PrecacheSoundEvent() = 0;                              // 2
    virtual void AddScript(const char* path) = 0;                       // 3
    virtual void LoadScripts(bool reload) = 0;                          // 4
    virtual SoundIndex GetSoundIndex(const char* name) = 0;             // 5
    // pitch and entity are both int and stand side by side, so swapping them compiles without
    // complaint.
    virtual void PlaySoundWithOverrides(const char* name, float x, float y, float z,
                                        float volume, int pitch, int entity) = 0;  // 6
    virtual void PlaySound(const char* name, float x, float y, float z,
                           int entity, bool flag) = 0;                  // 7
    virtual void StopSound(const char* name, int entity) = 0;           // 8
    virtual void PlayMusicTo(float x, float y, float z, const char* music,
                             bool loop) = 0;                            // 9
    virtual void PlayMusic(const char* music, bool loop) = 0;           // 10
    virtual void StopMusic() = 0;                                       // 11
    virtual void HUD_Init() = 0;                                        // 12
    virtual void Update(float px, float py, float pz, float fx, float fy, float fz,
                        float u0, float u1, float u2, int localEntity) = 0;  // 13
    virtual void RegisterMessages() = 0;                                // 14
    virtual void UseLocalVariant() = 0;                                 // 15
    // Takes the same arguments as PlaySound, with the index in place of the name.
    virtual void PlaySoundByIndex(SoundIndex index, float x, float y, float z,
                                  int entity, bool flag) = 0;           // 16
    virtual void StopSoundByIndex(SoundIndex index, int entity) = 0;    // 17

protected:
    // Protected and non-virtual: delete through an ISoundSystem pointer does not compile, and no
    // slot is used.
    ~ISoundSystem() = default;  // not deleted through the interface
};
