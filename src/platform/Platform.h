// The few operating-system services the library needs. Nothing else in the
// library calls the OS directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Files.h"

namespace hx::platform {

// Loads a shared library by bare name through the normal search path. On
// Linux a name ending in ".dll" is asked for as the same name ending in
// ".so". Returns null on failure.
void* LoadLibrary(const char* name);
void* FindExport(void* library, const char* name);
// Why the last LoadLibrary or FindExport of this thread failed, in the
// loader's own words (dlerror, or GetLastError's message and number), into
// out; "" when the loader gives no reason.
void LastLoadError(char* out, std::size_t size);

// Address space: reserve with no access, commit read/write, give pages back.
void* ReserveAddressSpace(std::size_t bytes);
bool CommitPages(void* start, std::size_t bytes);
bool DecommitPages(void* start, std::size_t bytes);
void ReleaseAddressSpace(void* start, std::size_t bytes);
std::size_t PageSize();

// The processors this process may run on (its affinity, which a machine's
// count of cores overstates for a process held to a few); at least 1.
unsigned UsableProcessors();

// Hands the heap's free memory back to the system where the C library keeps
// it (glibc keeps what each thread's arena freed); nothing elsewhere.
void ReturnFreeMemory();

// Monotonic high-resolution counter and its ticks per second.
std::int64_t HighResCounter();
std::int64_t HighResFrequency();

}  // namespace hx::platform
