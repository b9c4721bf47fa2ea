#include "GameModule.h"

#include <dlfcn.h>

#include "HostSimulator.h"

namespace hxsim {

GameModule::~GameModule() { Unload(); }

std::string GameModule::Load(const std::string& path) {
    Unload();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return std::string("cannot load ") + path + ": " + dlerror();
    factory_ = reinterpret_cast<CreateInterfaceFn>(dlsym(handle_, "CreateInterface"));
    if (!factory_) return path + " does not export CreateInterface";
    shared_ = static_cast<IHXShared*>(factory_(HXSHARED_INTERFACE_VERSION, nullptr));
    server_ = static_cast<ISoundSystem*>(factory_(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    client_ = static_cast<ISoundSystem*>(factory_(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    overlay_ = static_cast<IDebugOverlay*>(factory_(DEBUGOVERLAY_INTERFACE_VERSION, nullptr));
    if (!shared_ || !server_ || !client_ || !overlay_) return path + " lacks one of its four services";
    return {};
}

void GameModule::Unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    factory_ = nullptr;
    shared_ = nullptr;
    server_ = client_ = nullptr;
    overlay_ = nullptr;
}

void GameModule::ConnectServer() {
    auto& host = HostSimulator::Get();
    shared_->ConnectConsole(host.ConsoleTable());
    shared_->ConnectServerEngine(host.ServerTable());
}

void GameModule::ConnectClient() {
    auto& host = HostSimulator::Get();
    shared_->ConnectConsole(host.ConsoleTable());
    shared_->ConnectClientEngine(host.ClientTable());
}

}  // namespace hxsim
