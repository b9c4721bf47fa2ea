// The few services hxhost takes from the operating system, on Linux and on
// Windows: where it runs from, the names of the modules beside it, and the
// environment the audio library reads its settings from.
#pragma once

#include <string>
#include <vector>

namespace hxhost {

#if defined(_WIN32)
inline constexpr const char* kLibraryFile = "hx_shared.dll";
inline constexpr const char* kFileSystemModuleFile = "filesystem_stdio.dll";
#else
inline constexpr const char* kLibraryFile = "hx_shared.so";
inline constexpr const char* kFileSystemModuleFile = "filesystem_stdio.so";
#endif

// Whether unloading the library tears it down (closing its audio device). On
// Windows it stays loaded until the process ends: FreeLibrary returns and
// unloads nothing.
#if defined(_WIN32)
inline constexpr bool kUnloadTearsDown = false;
#else
inline constexpr bool kUnloadTearsDown = true;
#endif

// Where the built library and the host's file system module are: beside
// the hxhost executable.
std::string ExecutableDirectory();

// For this process and what it loads.
void SetEnvironment(const char* name, const char* value);

// The folder for temporary files.
std::string TemporaryFolder();

// Ctrl-C and SIGTERM call handler with SIGINT or SIGTERM. On Linux a file-size limit reached is a write failure
// like any other, not the end of the process.
void CatchStopSignals(void (*handler)(int));

struct RunResult {
    bool started = false;  // false: no such program on the search path, or it could not start
    int exitStatus = -1;
};

// Runs a program found on the search path with arguments (no shell: on
// Windows the command line is quoted so the program reads each argument
// whole), its output discarded.
RunResult RunQuietly(const std::vector<std::string>& args);

// The command line Windows programs split back into args (the rules of the
// C runtime's and CommandLineToArgvW's parsing).
std::string WindowsCommandLine(const std::vector<std::string>& args);

}  // namespace hxhost
