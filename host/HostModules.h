// How the host opens dynamic libraries (its file system module, the game's
// library) by path: dlopen on Linux, LoadLibraryA on Windows.
#pragma once

#include <string>

namespace hxsim {

enum class ModuleScope { kLocal, kGlobal };  // kGlobal: its symbols serve later loads (Linux)

// Null on failure, with the system's reason in error.
void* OpenModule(const std::string& path, ModuleScope scope, std::string& error);
void* ModuleExport(void* module, const char* name);
void CloseModule(void* module);

}  // namespace hxsim
