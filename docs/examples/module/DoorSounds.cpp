#include "DoorSounds.h"

#if defined(_WIN32)
// Lean: the full <windows.h> defines PlaySound as a macro, which would rename
// the interface's slot in this file only.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "CreateInterface.h"
#include "IHXShared.h"

namespace {

CreateInterfaceFn LoadFactory(const char* path) {
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(path);
    // Through the generic function pointer type: FARPROC has another signature.
    return library ? reinterpret_cast<CreateInterfaceFn>(
                         reinterpret_cast<void (*)()>(GetProcAddress(library, "CreateInterface")))
                   : nullptr;
#else
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<CreateInterfaceFn>(dlsym(library, "CreateInterface")) : nullptr;
#endif
}

}  // namespace

std::string DoorSounds::Start(const char* libraryPath, const EngineTables& engine) {
    CreateInterfaceFn create = LoadFactory(libraryPath);
    if (!create) return std::string("cannot load CreateInterface from ") + libraryPath;
    int code = IFACE_FAILED;
    auto* shared = static_cast<IHXShared*>(create(HXSHARED_INTERFACE_VERSION, &code));
    m_server = static_cast<ISoundSystem*>(create(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    m_client = static_cast<ISoundSystem*>(create(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    if (!shared || code != IFACE_OK || !m_server || !m_client) return "a service is missing";

    // Both modules of one process: the console first, then each engine table.
    shared->ConnectConsole(engine.console);
    shared->ConnectServerEngine(engine.server);
    shared->ConnectClientEngine(engine.client);

    m_server->Init();
    m_server->RegisterMessages();
    m_server->PrecacheSoundEvent();
    m_server->LoadScripts(false);
    m_client->HUD_Init();
    m_client->LoadScripts(false);
    return {};
}

void DoorSounds::DoorOpened(int entity, float x, float y, float z) {
    m_server->PlaySound("door.open", x, y, z, entity, true);
}

void DoorSounds::DoorStopped(int entity) { m_server->StopSound("door.open", entity); }
