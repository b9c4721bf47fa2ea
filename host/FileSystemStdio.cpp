// The host's file system module ("VFileSystem009"): paths relative to the
// game directory, served with stdio.

#include <cstdio>
#include <string>

#include "HostSimulatorExports.h"
#include "HostInterface.h"
#include "platform/Files.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#define HX_FS_EXPORT __declspec(dllexport)
#else
#include <dlfcn.h>
#define HX_FS_EXPORT __attribute__((visibility("default")))
#endif

namespace {

std::string g_GameDirectory = ".";
bool g_GameDirectorySet = false;  // by FileSystem_SetGameDirectory

// The host simulator's game directory, when the process holds the simulator:
// a module that the library loaded itself (beside it, or on the search path)
// then serves the same game as the host. Empty when there is none.
std::string HostSimulatorGameDirectory() {
    using GameDirectoryFn = const char* (*)();
#if defined(_WIN32)
    auto find = reinterpret_cast<GameDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), kHostSimulatorGameDirectoryExport)));
#else
    auto find = reinterpret_cast<GameDirectoryFn>(dlsym(RTLD_DEFAULT, kHostSimulatorGameDirectoryExport));
#endif
    const char* dir = find ? find() : nullptr;
    return dir ? dir : "";
}

std::string FullPath(const char* path) {
    std::string p(path ? path : "");
    if (!p.empty() && p[0] == '/') return p;
    if (!g_GameDirectorySet)
        if (std::string host = HostSimulatorGameDirectory(); !host.empty()) return host + "/" + p;
    return g_GameDirectory + "/" + p;
}

class FileSystemStdio final : public hx::host::FileSystemInterface {
public:
    void Reserved0() override {}
    void Reserved1() override {}
    void Reserved2() override {}
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    bool FileExists(const char* path) override {
        return path && hx::platform::IsRegularFile(FullPath(path).c_str());
    }
    void Reserved9() override {}
    void* Open(const char* path, const char* mode, const char*) override {
        if (!path || !mode) return nullptr;
        const std::string full = FullPath(path);
        if (!hx::platform::IsRegularFile(full.c_str())) return nullptr;
        return hx::platform::OpenFile(full.c_str(), mode);
    }
    void Close(void* file) override {
        if (file) std::fclose(static_cast<FILE*>(file));
    }
    void Reserved12() override {}
    void Reserved13() override {}
    void Reserved14() override {}
    unsigned int Size(void* file) override {
        if (!file) return 0;
        FILE* f = static_cast<FILE*>(file);
        long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        long end = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        return end < 0 ? 0u : static_cast<unsigned int>(end);
    }
    void Reserved16() override {}
    void Reserved17() override {}
    void Reserved18() override {}
    void Reserved19() override {}
    void Reserved20() override {}
    int Read(void* dest, int count, void* file) override {
        if (!dest || !file || count <= 0) return 0;
        return static_cast<int>(std::fread(dest, 1, static_cast<std::size_t>(count), static_cast<FILE*>(file)));
    }
};

FileSystemStdio g_FileSystem;

}  // namespace

extern "C" HX_FS_EXPORT void* CreateInterface(const char* name, int* returnCode) {
    bool found = name && std::string(name) == hx::host::kFileSystemInterfaceVersion;
    if (returnCode) *returnCode = found ? 0 : 1;
    // The cast to the interface comes before the conversion to void*, because a caller can only
    // cast the void* back to that same type.
    return found ? static_cast<hx::host::FileSystemInterface*>(&g_FileSystem) : nullptr;
}

// The host points its file system at the game directory (null or "" for the
// current directory). Until it does, the host simulator's game directory is
// used when the process has one, otherwise the current directory.
extern "C" HX_FS_EXPORT void FileSystem_SetGameDirectory(const char* dir) {
    g_GameDirectory = dir && *dir ? dir : ".";
    g_GameDirectorySet = true;
}
