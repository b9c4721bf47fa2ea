// Scripted positional sound, server side ("SoundSystemV001") and client side
// ("SoundSystemClientV001"). The declaration order is the slot order and so
// the ABI: never reorder, insert or remove a member. Positions are game
// units; entity 0 is no entity.
#pragma once

#include <cstdint>

#include "HxConfig.h"

// Declares one abstract interface that serves both the server and the client name, so a change to
// its slots affects both sides at once. Sounds can be addressed by name or by a number:
// GetSoundIndex turns a name into the SoundIndex that PlaySoundByIndex and StopSoundByIndex take.
// The interface holds no state of its own.
#define SOUNDSYSTEM_SERVER_VERSION "SoundSystemV001"
#define SOUNDSYSTEM_CLIENT_VERSION "SoundSystemClientV001"

HX_NAMES_BEGIN
using SoundIndex = std::uint32_t;                 // a sound's number, the same on both sides
constexpr SoundIndex SOUND_INDEX_INVALID = 65535; // not a registered sound
HX_NAMES_END

class ISoundSystem {
public:
    // Server: loads the host's file system module. Client: console variables,
    // file system, event hook (HUD_Init calls it).
    virtual void Init() = 0;  // 0
    // Client: stops music and drops every definition. Server: nothing.
    virtual void Shutdown() = 0;  // 1
    // Server: precaches the engine event the sounds travel by. Client: nothing.
    virtual void PrecacheSoundEvent() = 0;  // 2
    // A script to read, after scripts/sounds.txt, at the next LoadScripts.
    virtual void AddScript(const char* path) = 0;  // 3
    // Reads every script: the server numbers the sounds, the client parses and loads them.
    virtual void LoadScripts(bool reload) = 0;  // 4
    // The name's number, or SOUND_INDEX_INVALID.
    virtual HX_NAME(SoundIndex) GetSoundIndex(const char* name) = 0;  // 5
    // Client: plays with the given volume (0..1) and pitch (0, 1, 2). Server: nothing.
    virtual void PlaySoundWithOverrides(const char* name, float x, float y, float z,
                                        float volume, int pitch, int entity) = 0;  // 6
    // Server: sends the sound to the clients. Client: plays it here.
    // ownedByEntity: the server marks the event as the entity's own (entity above 0).
    virtual void PlaySound(const char* name, float x, float y, float z, int entity,
                           bool ownedByEntity) = 0;  // 7
    // Stops the named sound of an entity (above 0).
    virtual void StopSound(const char* name, int entity) = 0;  // 8
    // Music for the clients near a point (server); the client plays it as PlayMusic.
    virtual void PlayMusicTo(float x, float y, float z, const char* music, bool loop) = 0;  // 9
    // Music for every client (server); the client plays it, cross-fading.
    virtual void PlayMusic(const char* music, bool loop) = 0;  // 10
    // Stops the music (server: on every client).
    virtual void StopMusic() = 0;  // 11
    // Client, when its HUD starts: hooks, restart, voices, music players. Server: nothing.
    virtual void HUD_Init() = 0;  // 12
    // Client, once a frame: listener position (p), forward (f) and up (u, not read),
    // and the local player's entity. Server: nothing.
    virtual void Update(float px, float py, float pz, float fx, float fy, float fz, float ux,
                        float uy, float uz, int localEntity) = 0;  // 13
    // Server: registers the four user messages. Client: nothing.
    virtual void RegisterMessages() = 0;  // 14
    // Client: the next plays prefer the local clips. Server: nothing.
    virtual void UseLocalVariant() = 0;  // 15
    // PlaySound by number.
    virtual void PlaySoundByIndex(HX_NAME(SoundIndex) index, float x, float y, float z,
                                  int entity, bool ownedByEntity) = 0;  // 16
    // StopSound by number.
    virtual void StopSoundByIndex(HX_NAME(SoundIndex) index, int entity) = 0;  // 17

protected:
    // Protected and non-virtual: delete through an ISoundSystem pointer does not compile, and no
    // slot is used.
    ~ISoundSystem() = default;  // not deleted through the interface
};
