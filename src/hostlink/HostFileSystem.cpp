/*
 * Loads the host's file system module, obtains its interface through the CreateInterface export,
 * and forwards file operations to that interface. LoadFileSystem and UseFileSystem both set the
 * one interface pointer, and each operation tests it before use. While it is null, opening gives
 * null, sizes and reads give 0, and closing does nothing.
 */
#include "hostlink/HostFileSystem.h"

#include <cstdio>

#include "CreateInterface.h"
#include "HostInterface.h"
#include "hostlink/HostConsole.h"
#include "platform/Platform.h"

namespace hx::fs {
namespace {

// Loaded once, never unloaded.
void* g_Library = nullptr;
host::FileSystemInterface* g_FileSystem = nullptr;

}  // namespace

// A failed load is said once per attempt, with the loader's reason: without
// the module every script lookup fails, which alone looks like a script fault.
bool LoadFileSystem() {
    // UseFileSystem sets only the interface, so testing the library as well lets a later load
    // replace a file system supplied that way.
    if (g_Library && g_FileSystem) return true;
    char reason[512] = "";
    void* library = platform::LoadLibrary(host::kFileSystemModuleName);
    if (!library) {
        // The reason is fetched before the second attempt, so the message below tells why the
        // plain name failed, even though the name with ".dll" was tried too.
        platform::LastLoadError(reason, sizeof reason);
        char fallback[512];
        std::snprintf(fallback, sizeof fallback, "%s.dll", host::kFileSystemModuleName);
        library = platform::LoadLibrary(fallback);
    }
    g_Library = library;
    if (!g_Library) {
        ConsolePrint("cannot load the host file system module %s: %s\n", host::kFileSystemModuleName, reason);
        return false;
    }
    auto create = reinterpret_cast<CreateInterfaceFn>(platform::FindExport(g_Library, "CreateInterface"));
    if (!create) {
        platform::LastLoadError(reason, sizeof reason);
        ConsolePrint("the host file system module %s has no CreateInterface: %s\n", host::kFileSystemModuleName,
                     reason);
        return false;
    }
    // The module keeps ownership of the interface; nothing here deletes it.
    g_FileSystem = static_cast<host::FileSystemInterface*>(create(host::kFileSystemInterfaceVersion, nullptr));
    if (!g_FileSystem)
        ConsolePrint("the host file system module %s gives no %s interface\n", host::kFileSystemModuleName,
                     host::kFileSystemInterfaceVersion);
    return g_FileSystem != nullptr;
}

void UseFileSystem(host::FileSystemInterface* fileSystem) { g_FileSystem = fileSystem; }

void* OpenFile(const char* path) {
    // A null path is treated like a failed open, so callers have one result to test.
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
