// A minimal game: the server module and the client module of one process,
// compiled against the installed interfaces only.
#include "GameModules.h"

#include <dlfcn.h>

#include "CreateInterface.h"
#include "IDebugOverlay.h"
#include "IHXShared.h"
#include "ISoundSystem.h"

// Plays one sound through the whole library: fetch the services, connect the engine tables, start
// the server and then the client, play on the server, deliver, and update the client. The library
// is not closed on return, so the engine can still count the playing source.
std::string RunGame(const EngineTables& engine, const char* sound) {
    void* library = dlopen(HX_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::string("cannot load the installed library: ") + dlerror();
    auto create = reinterpret_cast<CreateInterfaceFn>(dlsym(library, "CreateInterface"));
    if (!create) return "the installed library does not export CreateInterface";

    auto* shared = static_cast<IHXShared*>(create(HXSHARED_INTERFACE_VERSION, nullptr));
    auto* server = static_cast<ISoundSystem*>(create(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    auto* client = static_cast<ISoundSystem*>(create(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    // Starts at a value other than success, so the check below also proves that the factory wrote
    // the status.
    int code = -1;
    auto* overlay = static_cast<IDebugOverlay*>(create(DEBUGOVERLAY_INTERFACE_VERSION, &code));
    if (!shared || !server || !client || !overlay || code != IFACE_OK) return "a service is missing";

    shared->ConnectConsole(engine.console);
    shared->ConnectServerEngine(engine.server);
    shared->ConnectClientEngine(engine.client);

    server->Init();
    server->RegisterMessages();
    server->PrecacheSoundEvent();
    server->LoadScripts(false);
    client->HUD_Init();
    client->LoadScripts(false);
    // Both sides number sounds on their own and must agree; index 0 means the sound has to be the
    // first one the scripts define.
    if (server->GetSoundIndex(sound) != 0 || client->GetSoundIndex(sound) != 0)
        return std::string("both sides should number ") + sound + " 0";

    server->PlaySound(sound, 100, 0, 0, 0, false);
    // Delivery must come between the two sides' calls, or the client would update before hearing
    // of the sound.
    engine.deliver();
    client->Update(0, 0, 0, 0, 1, 0, 0, 0, 1, 1);
    return {};
}
