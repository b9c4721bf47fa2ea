#include "support/ThreadStarts.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>

namespace hxtest {
namespace {

// Threads alive that have been through their start: the main thread, plus
// each thread-attach notice, less each thread-detach notice.
std::atomic<long> g_startedThreads{1};

void NTAPI CountThreadStarts(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) ++g_startedThreads;
    if (reason == DLL_THREAD_DETACH) --g_startedThreads;
}

// The program's own TLS callback: the loader calls it for every thread once
// the thread is running, after the C runtime's.
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK hx_CountThreadStarts = CountThreadStarts;

// The threads of this process, or -1 when they cannot be listed.
long ThreadsAlive() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD self = ::GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    ::CloseHandle(snapshot);
    return count;
}

}  // namespace

void WaitForThreadsToStart() {
    // Bounded: a thread ended without its detach notice (TerminateThread)
    // must not keep the program from ending.
    for (int tries = 0; tries < 5000; ++tries) {
        const long alive = ThreadsAlive();
        if (alive < 0 || alive <= g_startedThreads.load()) return;
        ::Sleep(1);
    }
}

}  // namespace hxtest

#else

namespace hxtest {
void WaitForThreadsToStart() {}
}  // namespace hxtest

#endif
