// The simulator's table arrays (internal to host/); sizes from the host ABI.
#pragma once

#include "HostInterface.h"

namespace hxsim {

struct Tables {
    hx::host::ConsoleTable console;
    hx::host::ServerTable server;
    hx::host::ClientTable client;
};

Tables BuildTables();

}  // namespace hxsim
