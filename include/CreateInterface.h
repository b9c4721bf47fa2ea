// The library's one export. Game modules find it with dlsym and ask for a
// service by version name ("HXSharedInterfaceV001", "SoundSystemV001",
// "SoundSystemClientV001", "DebugOverlayV001").
#pragma once

extern "C" {
// returnCode (may be null) receives 0 when the name was found, 1 otherwise.
void* CreateInterface(const char* name, int* returnCode);
}

using CreateInterfaceFn = void* (*)(const char* name, int* returnCode);

enum : int {
    IFACE_OK = 0,
    IFACE_FAILED = 1,
};
