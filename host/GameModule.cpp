/*
 * Owns one loaded library and the service pointers obtained from its factory. Load fills them in
 * order, Unload closes the library and nulls them, and the Connect methods pass the simulator's
 * tables in through the shared service. They dereference that service unchecked, so Load must have
 * succeeded first.
 */
#include "GameModule.h"

#include "HostModules.h"
#include "HostSimulator.h"

namespace hxsim {

GameModule::~GameModule() { Unload(); }

std::string GameModule::Load(const std::string& path) {
    // A second Load drops the earlier library first, so pointers taken from it end here.
    Unload();
    std::string error;
    m_handle = OpenModule(path, ModuleScope::kLocal, error);
    if (!m_handle) return "cannot load " + path + ": " + error;
    m_factory = reinterpret_cast<CreateInterfaceFn>(ModuleExport(m_handle, "CreateInterface"));
    if (!m_factory) return path + " does not export CreateInterface";
    m_shared = static_cast<IHXShared*>(m_factory(HXSHARED_INTERFACE_VERSION, nullptr));
    m_server = static_cast<ISoundSystem*>(m_factory(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    m_client = static_cast<ISoundSystem*>(m_factory(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    m_overlay = static_cast<IDebugOverlay*>(m_factory(DEBUGOVERLAY_INTERFACE_VERSION, nullptr));
    // The library stays open after this failure until the next Load, Unload or the destructor.
    if (!m_shared || !m_server || !m_client || !m_overlay) return path + " lacks one of its four services";
    return {};
}

void GameModule::Unload() {
    CloseModule(m_handle);
    m_handle = nullptr;
    m_factory = nullptr;
    m_shared = nullptr;
    m_server = m_client = nullptr;
    m_overlay = nullptr;
}

void GameModule::ConnectServer() {
    auto& host = HostSimulator::Get();
    m_shared->ConnectConsole(host.ConsoleTable());
    m_shared->ConnectServerEngine(host.ServerTable());
}

void GameModule::ConnectClient() {
    auto& host = HostSimulator::Get();
    m_shared->ConnectConsole(host.ConsoleTable());
    m_shared->ConnectClientEngine(host.ClientTable());
}

}  // namespace hxsim
