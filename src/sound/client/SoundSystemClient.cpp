#include "sound/client/SoundSystemClient.h"

namespace hx {

// Minimal bodies until the client sound system lands.
CSoundSystemClient::CSoundSystemClient() = default;
CSoundSystemClient::~CSoundSystemClient() = default;
void CSoundSystemClient::Init() { initialised = true; }
void CSoundSystemClient::Shutdown() { initialised = false; }
void CSoundSystemClient::PrecacheSoundEvent() {}
void CSoundSystemClient::PlaySoundWithOverrides(const char*, float, float, float, float, int, int) {}
void CSoundSystemClient::PlaySound(const char*, float, float, float, int, bool) {}
void CSoundSystemClient::StopSound(const char*, int) {}
void CSoundSystemClient::PlayMusicTo(float, float, float, const char*, bool) {}
void CSoundSystemClient::PlayMusic(const char*, bool) {}
void CSoundSystemClient::StopMusic() {}
void CSoundSystemClient::HUD_Init() {}
void CSoundSystemClient::Update(float, float, float, float, float, float, float, float, float, int) {}
void CSoundSystemClient::RegisterMessages() {}
void CSoundSystemClient::UseLocalVariant() {}
void CSoundSystemClient::PlaySoundByIndex(SoundIndex, float, float, float, int, bool) {}
void CSoundSystemClient::StopSoundByIndex(SoundIndex, int) {}
void CSoundSystemClient::UpdateAttachedVoices() {}
void CSoundSystemClient::StartVoice(const SoundClip&, SoundIndex, float, float, float, float, float,
                                    float, int, bool) {}
void CSoundSystemClient::StartTrack(int, const char*, bool) {}
void CSoundSystemClient::FadeStep(int, float) {}
void CSoundSystemClient::StopMusicTracks() {}
void CSoundSystemClient::DestroyDefinitions() { definitionsByIndex.clear(); }

}  // namespace hx
