#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h names its own LoadLibrary macro; ours is the function below.
#undef LoadLibrary

namespace hx::platform {

void* LoadLibrary(const char* name) {
    return name ? reinterpret_cast<void*>(::LoadLibraryA(name)) : nullptr;
}

void* FindExport(void* library, const char* name) {
    if (!library || !name) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

bool IsRegularFile(const char* path) {
    if (!path) return false;
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned count = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++count;
    if (count == 0) {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        count = info.dwNumberOfProcessors;
    }
    return count > 0 ? count : 1;
}

// The process heap gives whole freed regions back by itself.
void ReturnFreeMemory() {}

bool RegularFileSize(const char* path, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

void* ReserveAddressSpace(std::size_t bytes) {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitPages(void* start, std::size_t bytes) {
    return ::VirtualAlloc(start, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool DecommitPages(void* start, std::size_t bytes) {
    return ::VirtualFree(start, bytes, MEM_DECOMMIT) != 0;
}

void ReleaseAddressSpace(void* start, std::size_t) {
    // A reservation is released whole: the size must be 0.
    if (start) ::VirtualFree(start, 0, MEM_RELEASE);
}

std::size_t PageSize() {
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return size;
}

std::int64_t HighResCounter() {
    LARGE_INTEGER value{};
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

std::int64_t HighResFrequency() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}

}  // namespace hx::platform
