// The few operating-system services the library needs. Nothing else in the
// library calls the OS directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hx::platform {

// Loads a shared library by bare name through the normal search path. On
// Linux a name ending in ".dll" is asked for as the same name ending in
// ".so". Returns null on failure.
void* LoadLibrary(const char* name);
void* FindExport(void* library, const char* name);

// Address space: reserve with no access, commit read/write, give pages back.
void* ReserveAddressSpace(std::size_t bytes);
bool CommitPages(void* start, std::size_t bytes);
bool DecommitPages(void* start, std::size_t bytes);
void ReleaseAddressSpace(void* start, std::size_t bytes);
std::size_t PageSize();

// True when path names a regular file (after symbolic links). The audio
// library's readers never return on a directory or a FIFO, so files that
// are opened by path directly are checked with this first.
bool IsRegularFile(const char* path);
// The same check, with the file's size in bytes when it passes.
bool RegularFileSize(const char* path, std::uint64_t& size);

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
