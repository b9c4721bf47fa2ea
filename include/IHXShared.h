// Host connection: the game module passes on the tables the host gave it.
// Connect the console table first; the engine connects print through it.
// Each call copies the table (HostInterface.h gives every entry used).
#pragma once

#include "IBaseInterface.h"

#define HXSHARED_INTERFACE_VERSION "HXSharedInterfaceV001"

class IHXShared : public IBaseInterface {
public:
    virtual void ConnectConsole(void* table) = 0;       // 1: the console table, 7 entries
    virtual void ConnectServerEngine(void* table) = 0;  // 2: the server engine table, 158 entries
    virtual void ConnectClientEngine(void* table) = 0;  // 3: the client engine table, 134 entries
};
