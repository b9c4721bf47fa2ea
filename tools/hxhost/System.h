// The few services hxhost takes from the operating system, on Linux and on
// Windows: where it runs from, the names of the modules beside it, and the
// environment the audio library reads its settings from.
#pragma once

#include <string>

namespace hxhost {

#if defined(_WIN32)
inline constexpr const char* kLibraryFile = "hx_shared.dll";
inline constexpr const char* kFileSystemModuleFile = "filesystem_stdio.dll";
#else
inline constexpr const char* kLibraryFile = "hx_shared.so";
inline constexpr const char* kFileSystemModuleFile = "filesystem_stdio.so";
#endif

// Where the built library and the host's file system module are: beside
// the hxhost executable.
std::string ExecutableDirectory();

// For this process and what it loads.
void SetEnvironment(const char* name, const char* value);
void UnsetEnvironment(const char* name);

}  // namespace hxhost
