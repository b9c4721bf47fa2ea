/*
 * Brings the host up before the library, because the server's Init needs the file system module
 * already loaded, then returns at the first failing step.
 */
#include "GameSession.h"

namespace hxsim {

std::string GameSession::Start(const SessionSetup& setup) {
    HostSimulator& host = Host();
    host.Reset();
    host.SetGameDirectory(setup.gameDirectory);
    if (!host.LoadFileSystemModule(setup.fileSystemModule))
        return "the host file system module did not load from " + setup.fileSystemModule;
    if (std::string error = m_module.Load(setup.library); !error.empty()) return error;
    m_module.ConnectServer();
    m_module.ConnectClient();
    if (setup.stage != SessionStage::kConnected) Server()->Init();
    if (setup.stage == SessionStage::kServerReady) {
        Server()->RegisterMessages();
        Server()->PrecacheSoundEvent();
    }
    // Drops what start-up printed, so later checks see only their own output.
    host.ClearPrints();
    return {};
}

}  // namespace hxsim
