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

    void* Handle() const { return handle_; }
    CreateInterfaceFn Factory() const { return factory_; }
    IHXShared* Shared() const { return shared_; }
    ISoundSystem* Server() const { return server_; }
    ISoundSystem* Client() const { return client_; }
    IDebugOverlay* Overlay() const { return overlay_; }

private:
    void* handle_ = nullptr;
    CreateInterfaceFn factory_ = nullptr;
    IHXShared* shared_ = nullptr;
    ISoundSystem* server_ = nullptr;
    ISoundSystem* client_ = nullptr;
    IDebugOverlay* overlay_ = nullptr;
};

}  // namespace hxsim
