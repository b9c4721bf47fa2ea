// How output files are opened by path. On Linux no symbolic link is followed
// and the descriptor is not passed on to programs started later. Windows has
// no flag for the first (its links are reparse points, which are followed
// there) and opens in binary mode only when asked.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

namespace hxtool {

#if defined(_WIN32)
inline constexpr int kOutputOpenFlags = O_BINARY | O_NOINHERIT;
// The status of path itself.
inline int PathStatus(const char* path, struct stat* st) { return stat(path, st); }
#else
inline constexpr int kOutputOpenFlags = O_NOFOLLOW | O_CLOEXEC;
// The status of path itself, not of what a link names.
inline int PathStatus(const char* path, struct stat* st) { return lstat(path, st); }
#endif

}  // namespace hxtool
