// The library's one export. Game modules find it with dlsym (GetProcAddress)
// and ask for a service by version name ("HXSharedInterfaceV001",
// "SoundSystemV001", "SoundSystemClientV001", "DebugOverlayV001").
#pragma once

#include "HxConfig.h"

extern "C" {
// returnCode (may be null) receives IFACE_OK when the name was found,
// IFACE_FAILED otherwise; the result is the service, or null.
void* HX_CDECL CreateInterface(const char* name, int* returnCode);
}

HX_NAMES_BEGIN

using CreateInterfaceFn = void*(HX_CDECL*)(const char* name, int* returnCode);

enum : int {
    IFACE_OK = 0,
    IFACE_FAILED = 1,
};

HX_NAMES_END
