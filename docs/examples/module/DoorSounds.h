// The game's sound code, as its server and client modules hold it: the
// library loaded, both sides connected to the engine's tables, and a door
// that sounds when it opens.
#pragma once

#include <string>

#include "ISoundSystem.h"

struct EngineTables {
    void* console;
    void* server;
    void* client;
};

class DoorSounds {
public:
    // Loads the library and starts both sides. Empty on success, otherwise what failed.
    std::string Start(const char* libraryPath, const EngineTables& engine);
    // Server side: the door of this entity opens (the sound follows the door).
    void DoorOpened(int entity, float x, float y, float z);
    void DoorStopped(int entity);

    ISoundSystem* Server() const { return m_server; }
    ISoundSystem* Client() const { return m_client; }

private:
    ISoundSystem* m_server = nullptr;
    ISoundSystem* m_client = nullptr;
};
