/*
 * Answers with plain stat and fopen on the bytes given, so a name has a single reading here and
 * OpensAsGiven has nothing to try.
 */
#include "platform/Files.h"

#include <sys/stat.h>

namespace hx::platform {

bool IsRegularFile(const char* path) {
    struct stat status {};
    return path && stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool RegularFileSize(const char* path, std::uint64_t& size) {
    struct stat status {};
    // A failed check leaves size as it was.
    if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

std::FILE* OpenFile(const char* path, const char* mode) {
    return path && mode ? std::fopen(path, mode) : nullptr;
}

bool OpensAsGiven(const char*) { return true; }

}  // namespace hx::platform
