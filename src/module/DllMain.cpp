// Windows entry point. The C++ runtime builds the module's static objects
// before this call at attach and tears them down after it at detach, in the
// order ModuleLifetime.cpp gives, as a load and unload on Linux do.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // The library keeps no per-thread state: no thread notices.
    ::DisableThreadLibraryCalls(instance);
    // Pinned until the process ends. A FreeLibrary would run the teardown
    // under the loader lock, and closing the audio device there waits for
    // OpenAL's mixer thread, which cannot end while that lock is held: the
    // caller would hang. At process exit that thread is already gone.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&DllMain), &self);
    return TRUE;
}
