/*
 * Two versions of the same three functions, chosen at compile time, so callers need no platform
 * checks. No figure is cached: each call asks the system again. On Windows both memory figures
 * come from one counter query, and the thread count filters a system-wide snapshot.
 */
#include "ProcessFigures.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

namespace reliability {

#if defined(_WIN32)

namespace {
PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}


// A thread that has ended stays listed while a handle to it is open.
bool Running(DWORD id) {
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    // A thread that ended and vanished after the snapshot cannot be opened and counts as not
    // running.
    if (!thread) return false;
    DWORD code = 0;
    const bool running = GetExitCodeThread(thread, &code) && code == STILL_ACTIVE;
    CloseHandle(thread);
    return running;
}

}  // namespace

// Divided before the cast: long has 32 bits on Windows, too few for 2 GiB in bytes.
long ResidentKiB() { return static_cast<long>(Counters().WorkingSetSize / 1024); }

long PeakResidentMiB() { return static_cast<long>(Counters().PeakWorkingSetSize / (1024 * 1024)); }

int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD self = GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self && Running(entry.th32ThreadID)) ++count;
    CloseHandle(snapshot);
    return count;
}

#else

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // statm counts pages: with 4096-byte pages, 500 resident give 2000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 204800 gives 200.
    return usage.ru_maxrss / 1024;
}

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

#endif

}  // namespace reliability
