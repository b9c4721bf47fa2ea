/*
 * Wraps the platform's loader calls behind untyped handles, with one set of functions per
 * platform. Looking up an export in a null handle gives null, and closing one does nothing.
 */
#include "HostModules.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hxsim {

#if defined(_WIN32)

void* OpenModule(const std::string& path, ModuleScope, std::string& error) {
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (!module) error = "error " + std::to_string(::GetLastError());
    return reinterpret_cast<void*>(module);
}

void* ModuleExport(void* module, const char* name) {
    return module ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
}

void CloseModule(void* module) {
    if (module) ::FreeLibrary(static_cast<HMODULE>(module));
}

#else

void* OpenModule(const std::string& path, ModuleScope scope, std::string& error) {
    // RTLD_NOW resolves undefined functions during the load, so a missing one fails here with a
    // reason instead of at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | (scope == ModuleScope::kGlobal ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!module) error = dlerror();
    return module;
}

void* ModuleExport(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }

void CloseModule(void* module) {
    if (module) dlclose(module);
}

#endif

}  // namespace hxsim
