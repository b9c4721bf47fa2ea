// The library brought up on the host simulator as a game brings it up: the
// host reset and pointed at a game directory with its file system module
// loaded, the library loaded as a game module loads it, the console and both
// engine tables connected, and as many of the server's first calls as asked.
// Tests, hxhost and fuzz targets start the module through this.
#pragma once

#include <string>

#include "GameModule.h"
#include "HostSimulator.h"

namespace hxsim {

// How far Start goes; each stage includes the ones before it.
enum class SessionStage {
    kConnected,   // loaded, console and both engine tables connected
    kServerInit,  // and the server's Init, which loads the host file system for the module
    kServerReady, // and RegisterMessages, PrecacheSoundEvent
};

struct SessionSetup {
    std::string gameDirectory;
    std::string fileSystemModule;  // path of filesystem_stdio.so
    std::string library;           // path of hx_shared.so
    SessionStage stage = SessionStage::kServerInit;
};

class GameSession {
public:
    // Empty on success, otherwise what failed (the session is then not started).
    // The host's console log starts empty after it.
    std::string Start(const SessionSetup& setup);
    void Stop() { m_module.Unload(); }

    HostSimulator& Host() const { return HostSimulator::Get(); }
    GameModule& Module() { return m_module; }
    ISoundSystem* Server() const { return m_module.Server(); }
    ISoundSystem* Client() const { return m_module.Client(); }
    IDebugOverlay* Overlay() const { return m_module.Overlay(); }

private:
    GameModule m_module;
};

}  // namespace hxsim
