// The host file system module, loaded by the library itself. Until it has
// loaded, every file operation behaves as for a file that does not exist.
#pragma once

namespace hx::host {
class FileSystemInterface;
}

namespace hx::fs {

bool LoadFileSystem();

// For programs that serve files themselves (fuzz targets): file operations
// go to fileSystem until LoadFileSystem loads the host's module.
void UseFileSystem(host::FileSystemInterface* fileSystem);

// Open with mode "rb"; null when the file cannot be opened.
void* OpenFile(const char* path);
unsigned int FileSize(void* file);
int ReadFromFile(void* destination, int count, void* file);
void CloseFile(void* file);
bool FileExists(const char* path);

}  // namespace hx::fs
