#include "sound/server/SoundSystem.h"

#include "frame/HostFileSystem.h"

namespace hx {

// Minimal bodies until the server commands land.
void CSoundSystem::Init() { fs::LoadFileSystem(); }
void CSoundSystem::Shutdown() {}
void CSoundSystem::PrecacheSoundEvent() {}
void CSoundSystem::AddScript(const char* path) { addedScripts.Add(path); }
void CSoundSystem::LoadScripts(bool) {}
SoundIndex CSoundSystem::GetSoundIndex(const char*) { return SOUND_INDEX_INVALID; }
void CSoundSystem::PlaySoundWithOverrides(const char*, float, float, float, float, int, int) {}
void CSoundSystem::PlaySound(const char*, float, float, float, int, bool) {}
void CSoundSystem::StopSound(const char*, int) {}
void CSoundSystem::PlayMusicTo(float, float, float, const char*, bool) {}
void CSoundSystem::PlayMusic(const char*, bool) {}
void CSoundSystem::StopMusic() {}
void CSoundSystem::HUD_Init() {}
void CSoundSystem::Update(float, float, float, float, float, float, float, float, float, int) {}
void CSoundSystem::RegisterMessages() {}
void CSoundSystem::UseLocalVariant() {}
void CSoundSystem::PlaySoundByIndex(SoundIndex, float, float, float, int, bool) {}
void CSoundSystem::StopSoundByIndex(SoundIndex, int) {}

}  // namespace hx
