// The one place that builds the module's static objects when the library is
// loaded and tears them down, in reverse, when it is unloaded. Everything else
// is constant-initialised storage, so this order is the whole story.

#include "hostlink/CHXShared.h"
#include "module/InterfaceRegistry.h"
#include "hostlink/ModuleObject.h"
#include "IDebugOverlay.h"
#include "IHXShared.h"
#include "ISoundSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "overlay/DebugOverlay.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/server/SoundSystem.h"

namespace hx {
namespace {

constinit ModuleObject<CDebugOverlay> g_DebugOverlay;
constinit ModuleObject<CHXShared> g_HXShared;
constinit ModuleObject<CSoundSystem> g_SoundSystem;
constinit ModuleObject<CSoundSystemClient> g_SoundSystemClient;

// Factories hand out the interface the version name promises.
void* OverlayFactory() { return static_cast<IDebugOverlay*>(g_DebugOverlay.Pointer()); }
void* HXSharedFactory() { return static_cast<IHXShared*>(g_HXShared.Pointer()); }
void* SoundSystemFactory() { return static_cast<ISoundSystem*>(g_SoundSystem.Pointer()); }
void* SoundSystemClientFactory() {
    return static_cast<ISoundSystem*>(g_SoundSystemClient.Pointer());
}

constinit InterfaceRegistration g_OverlayRegistration{OverlayFactory, DEBUGOVERLAY_INTERFACE_VERSION,
                                                      nullptr};
constinit InterfaceRegistration g_HXSharedRegistration{HXSharedFactory, HXSHARED_INTERFACE_VERSION,
                                                       nullptr};
constinit InterfaceRegistration g_SoundSystemRegistration{SoundSystemFactory,
                                                          SOUNDSYSTEM_SERVER_VERSION, nullptr};
constinit InterfaceRegistration g_SoundSystemClientRegistration{
    SoundSystemClientFactory, SOUNDSYSTEM_CLIENT_VERSION, nullptr};

class ModuleLifetime {
public:
    // The key-values runtime (string table, escape tables) is built first,
    // as a member, and torn down last, after the destructor's body.
    ModuleLifetime() {
        g_DebugOverlay.Construct();
        RegisterInterface(g_OverlayRegistration);
        g_HXShared.Construct();
        RegisterInterface(g_HXSharedRegistration);
        g_SoundSystem.Construct();
        RegisterInterface(g_SoundSystemRegistration);
        g_SoundBufferCache.Construct();
        g_SoundSystemClient.Construct();
        RegisterInterface(g_SoundSystemClientRegistration);
    }

    ~ModuleLifetime() {
        ClearInterfaceRegistry();
        g_SoundSystemClient.Destroy();
        client::DestroyMusicPlayers();  // the client's teardown still stops them
        g_SoundBufferCache.Destroy();
        g_SoundSystem.Destroy();
        g_HXShared.Destroy();
        g_DebugOverlay.Destroy();  // releases items still queued, without drawing
    }

private:
    KeyValuesRuntime m_keyValues;
};

ModuleLifetime g_ModuleLifetime;

}  // namespace
}  // namespace hx
