// Construction, destruction, Init, Shutdown and HUD_Init of the client sound
// system, and the slots that do nothing on the client.
#include "sound/client/SoundSystemClient.h"

#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "sound/client/ClientHost.h"
#include "sound/client/CommandHandlers.h"

namespace hx {

namespace {
constexpr const char* kSoundEventName = "scripts/sounds.txt";
}

CSoundSystemClient::CSoundSystemClient() : m_music(client::Music()) {}

// The music players are the module's: they outlive this object.
CSoundSystemClient::~CSoundSystemClient() {
    if (m_initialised) ShutdownState();
    m_voicePool.Clear();  // last slot first
    m_addedScripts.Clear();
    m_playingVoices.clear();
    m_definitions.Clear();
    if (client::CommandTarget() == this) client::SetCommandTarget(nullptr);
}

void CSoundSystemClient::Init() {
    client::g_VolumeVariable = client::FindConsoleVariable("volume");
    client::g_SuitVolumeVariable = client::FindConsoleVariable("suitvolume");
    if (m_initialised) return;
    m_initialised = true;
    fs::LoadFileSystem();
    client::SetCommandTarget(this);
    client::HookEngineEvent(kSoundEventName, client::HandleSoundEvent);
}

void CSoundSystemClient::Shutdown() {
    if (!m_initialised) return;
    ShutdownState();
}

// Everything Shutdown does once it knows the system was initialised.
void CSoundSystemClient::ShutdownState() {
    m_initialised = false;
    StopMusicTracks();
    DestroyDefinitions();
    m_scriptsLoaded = false;
}

void CSoundSystemClient::StopMusicTracks() { m_music.StopPlayers(); }

void CSoundSystemClient::DestroyDefinitions() { m_definitions.Clear(); }

// Only a voice given a clip's handle can be stopped by it: with none, the
// definitions need no visit.
void CSoundSystemClient::StopDefinitionVoices() {
    for (int slot = 0; slot < m_voicePool.Size(); ++slot) {
        if (m_voicePool.At(slot).Buffer()) {
            m_definitions.StopTheirVoices();
            return;
        }
    }
}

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
    m_music.ReplacePlayers();
}

void CSoundSystemClient::PrecacheSoundEvent() {}
void CSoundSystemClient::RegisterMessages() {}

}  // namespace hx
