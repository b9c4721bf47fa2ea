// Loads the library as a game module does: dlopen, dlsym CreateInterface,
// obtain the services, connect the console and then the engine tables.
#pragma once

#include <string>

#include "CreateInterface.h"
#include "IDebugOverlay.h"
#include "IHXShared.h"
#include "ISoundSystem.h"

namespace hxsim {

class GameModule {
public:
    GameModule() = default;
    ~GameModule();
    GameModule(const GameModule&) = delete;
    GameModule& operator=(const GameModule&) = delete;

    // Loads the library at path and obtains the four services. Empty on
    // success, otherwise what went wrong.
    std::string Load(const std::string& path);
    void Unload();

    // Connects the host simulator's console table and then its server and/or
    // client table.
    void ConnectServer();
    void ConnectClient();

    void* Handle() const { return m_handle; }
    CreateInterfaceFn Factory() const { return m_factory; }
    IHXShared* Shared() const { return m_shared; }
    ISoundSystem* Server() const { return m_server; }
    ISoundSystem* Client() const { return m_client; }
    IDebugOverlay* Overlay() const { return m_overlay; }

private:
    void* m_handle = nullptr;
    CreateInterfaceFn m_factory = nullptr;
    IHXShared* m_shared = nullptr;
    ISoundSystem* m_server = nullptr;
    ISoundSystem* m_client = nullptr;
    IDebugOverlay* m_overlay = nullptr;
};

}  // namespace hxsim
