// Windows entry point. The C++ runtime builds the module's static objects
// before this call at attach and tears them down after it at detach, in the
// order ModuleLifetime.cpp gives, exactly as a load and unload on Linux do.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // The library keeps no per-thread state: no thread notices.
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    return TRUE;
}
