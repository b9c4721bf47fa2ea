// Host connection: the game module passes on the tables the host gave it.
// Connect the console table first; the engine connects print through it.
#pragma once

#include "IBaseInterface.h"

#define HXSHARED_INTERFACE_VERSION "HXSharedInterfaceV001"

class IHXShared : public IBaseInterface {
public:
    virtual void ConnectConsole(void* table) = 0;       // 7 entries
    virtual void ConnectServerEngine(void* table) = 0;  // 158 entries
    virtual void ConnectClientEngine(void* table) = 0;  // 134 entries
};
