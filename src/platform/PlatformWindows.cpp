/*
 * Provides the services through the Win32 loader, VirtualAlloc and the performance counter.
 * Address space is reserved first, then committed and decommitted in parts, and released in one
 * piece from its base address. Load errors stay in the thread's last-error value, so LastLoadError
 * has to run before another call on that thread replaces it.
 */
#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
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

void LastLoadError(char* out, std::size_t size) {
    if (!out || size == 0) return;
    // Read before FormatMessageA, which can set a new code.
    const DWORD code = ::GetLastError();
    out[0] = '\0';
    if (code == 0) return;
    char text[256] = "";
    // Inserts are ignored because no arguments are passed for placeholders such as %1. When the
    // system has no message for the code, text stays empty and only the number is reported.
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                    sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        text[--length] = '\0';
    std::snprintf(out, size, "%s (error %lu)", text, static_cast<unsigned long>(code));
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned count = 0;
    // Each round clears the lowest set bit, so a mask of 1011 takes three rounds and counts 3.
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++count;
    // Windows can succeed with a zero mask when the process has threads in several processor
    // groups, so the count is tested and not only the call's result.
    if (count == 0) {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        count = info.dwNumberOfProcessors;
    }
    return count > 0 ? count : 1;
}

// The process heap gives whole freed regions back by itself.
void ReturnFreeMemory() {}

void* ReserveAddressSpace(std::size_t bytes) {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitPages(void* start, std::size_t bytes) {
    // Committing a page that is already committed succeeds and keeps its contents; a newly
    // committed one reads as zero.
    return ::VirtualAlloc(start, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool DecommitPages(void* start, std::size_t bytes) {
    // Every page the range touches is given up, even one it covers only in part.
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
    // The frequency is fixed while the system runs, so one query serves all later calls.
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
}

}  // namespace hx::platform
