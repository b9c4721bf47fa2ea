#include "hostlink/HostFileSystem.h"

#include <cstdio>

#include "CreateInterface.h"
#include "hostabi/HostAbi.h"
#include "platform/Platform.h"

namespace hx::fs {
namespace {

// Loaded once, never unloaded.
void* g_Library = nullptr;
host::FileSystemInterface* g_FileSystem = nullptr;

}  // namespace

bool LoadFileSystem() {
    if (g_Library && g_FileSystem) return true;
    void* library = platform::LoadLibrary(host::kFileSystemModuleName);
    if (!library) {
        char fallback[512];
        std::snprintf(fallback, sizeof fallback, "%s.dll", host::kFileSystemModuleName);
        library = platform::LoadLibrary(fallback);
    }
    g_Library = library;
    if (!g_Library) return false;
    auto create = reinterpret_cast<CreateInterfaceFn>(platform::FindExport(g_Library, "CreateInterface"));
    if (!create) return false;
    g_FileSystem = static_cast<host::FileSystemInterface*>(create(host::kFileSystemInterfaceVersion, nullptr));
    return g_FileSystem != nullptr;
}

void UseFileSystem(host::FileSystemInterface* fileSystem) { g_FileSystem = fileSystem; }

void* OpenFile(const char* path) {
    return g_FileSystem && path ? g_FileSystem->Open(path, "rb", nullptr) : nullptr;
}

unsigned int FileSize(void* file) { return g_FileSystem && file ? g_FileSystem->Size(file) : 0; }

int ReadFromFile(void* destination, int count, void* file) {
    return g_FileSystem && file ? g_FileSystem->Read(destination, count, file) : 0;
}

void CloseFile(void* file) {
    if (g_FileSystem && file) g_FileSystem->Close(file);
}

bool FileExists(const char* path) { return g_FileSystem && path && g_FileSystem->FileExists(path); }

}  // namespace hx::fs
