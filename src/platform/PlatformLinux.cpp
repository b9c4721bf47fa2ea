/*
 * Provides the services through dlopen, mmap and the monotonic clock. Address space is mapped
 * without access, opened and closed by mprotect, and unmapped by the size the caller passes. Load
 * errors are not kept here: reading one through dlerror also clears it, so asking twice gives ""
 * the second time.
 */
#include "platform/Platform.h"

#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace hx::platform {

void* LoadLibrary(const char* name) {
    if (!name) return nullptr;
    std::string file(name);
    constexpr const char* kDll = ".dll";
    // Only a lower-case ending matches: "a.dll" becomes "a.so", "a.DLL" is passed on unchanged.
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, kDll) == 0)
        file.replace(file.size() - 4, 4, ".so");
    // RTLD_NOW makes an unresolved function fail here, where null can be returned, instead of at
    // its first call.
    return dlopen(file.c_str(), RTLD_NOW);
}

void* FindExport(void* library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void LastLoadError(char* out, std::size_t size) {
    if (!out || size == 0) return;
    const char* reason = dlerror();
    std::snprintf(out, size, "%s", reason ? reason : "");
}

unsigned UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the count of online
    // processors then stands in.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void* ReserveAddressSpace(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool CommitPages(void* start, std::size_t bytes) {
    // start must lie on a page boundary or mprotect fails. Pages read as zero when first committed
    // and again after DecommitPages.
    return mprotect(start, bytes, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* start, std::size_t bytes) {
    // Drop the contents first so the pages stop counting, then forbid access.
    if (madvise(start, bytes, MADV_DONTNEED) != 0) return false;
    return mprotect(start, bytes, PROT_NONE) == 0;
}

void ReleaseAddressSpace(void* start, std::size_t bytes) {
    if (start) munmap(start, bytes);
}

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::int64_t HighResCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // In nanoseconds, to match HighResFrequency: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t HighResFrequency() { return 1000000000LL; }

}  // namespace hx::platform
