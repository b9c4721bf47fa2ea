#include "System.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#else
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

#include <filesystem>

namespace hxhost {

#if defined(_WIN32)

std::string ExecutableDirectory() {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return ".";
    return std::filesystem::path(std::string(path, n)).parent_path().string();
}

// The C runtime's copy, which the audio library's DLL reads, and the
// process's own.
void SetEnvironment(const char* name, const char* value) {
    _putenv_s(name, value);
    ::SetEnvironmentVariableA(name, value);
}

void UnsetEnvironment(const char* name) {
    _putenv_s(name, "");
    ::SetEnvironmentVariableA(name, nullptr);
}

#else

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    return std::filesystem::path(std::string(path, static_cast<std::size_t>(n))).parent_path().string();
}

void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

void UnsetEnvironment(const char* name) { unsetenv(name); }

#endif

}  // namespace hxhost
