// Construction, destruction, Init, Shutdown and HUD_Init of the client sound
// system, and the slots that do nothing on the client.
#include "sound/client/SoundSystemClient.h"

#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "sound/client/ClientHost.h"
#include "sound/client/CommandHandlers.h"
#include "sound/client/MusicPlayers.h"

namespace hx {

namespace {
constexpr const char* kSoundEventName = "scripts/sounds.txt";
}

CSoundSystemClient::CSoundSystemClient() = default;

CSoundSystemClient::~CSoundSystemClient() {
    if (initialised) ShutdownState();
    m_voicePool.Clear();  // last slot first
    addedScripts.Clear();
    playingVoices.clear();
    definitionsByIndex.clear();
    if (client::CommandTarget() == this) client::SetCommandTarget(nullptr);
}

void CSoundSystemClient::Init() {
    client::g_VolumeVariable = client::FindConsoleVariable("volume");
    client::g_SuitVolumeVariable = client::FindConsoleVariable("suitvolume");
    if (initialised) return;
    initialised = true;
    fs::LoadFileSystem();
    client::SetCommandTarget(this);
    client::HookEngineEvent(kSoundEventName, client::HandleSoundEvent);
}

void CSoundSystemClient::Shutdown() {
    if (!initialised) return;
    ShutdownState();
}

// Everything Shutdown does once it knows the system was initialised.
void CSoundSystemClient::ShutdownState() {
    initialised = false;
    StopMusicTracks();
    DestroyDefinitions();
    scriptsLoaded = false;
}

void CSoundSystemClient::StopMusicTracks() {
    for (int track = 0; track < kMusicTracks; ++track) {
        if (audio::MusicStream* player = client::MusicPlayer(track)) player->Stop();
        music[track].goalVolume = 0.0f;
    }
}

void CSoundSystemClient::DestroyDefinitions() { definitionsByIndex.clear(); }

void CSoundSystemClient::HUD_Init() {
    ConsolePrint("CSoundSystemClient::HUD_Init");
    client::SetCommandTarget(this);
    client::HookUserMessage("PlaySS", client::HandlePlaySS);
    client::HookUserMessage("StopSS", client::HandleStopSS);
    client::HookUserMessage("PlayMus", client::HandlePlayMus);
    client::HookUserMessage("StopMus", client::HandleStopMus);
    Shutdown();
    Init();
    m_voicePool.ResetCursor();
    m_voicePool.Rebuild();  // last slot first; each stops
    client::RecreateMusicPlayers();
    for (int track = 0; track < kMusicTracks; ++track) music[track].player = client::MusicPlayer(track);
}

void CSoundSystemClient::PrecacheSoundEvent() {}
void CSoundSystemClient::RegisterMessages() {}

}  // namespace hx
