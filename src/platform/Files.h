// Files by name, as scripts and hosts give names. On Windows a name is tried
// as given first (the ANSI code page: what existing mods rely on); when that
// fails, a name that is valid UTF-8 with a byte above 127 is tried as UTF-8,
// and a full path too long for the plain form, or a \\?\ path holding "/",
// in its \\?\ form, through the wide API. On Linux a name is the bytes given.
#pragma once

#include <cstdint>
#include <cstdio>

namespace hx::platform {

// True when path names a regular file (after symbolic links). The audio
// library's readers never return on a directory or a FIFO, so files that
// are opened by path directly are checked with this first.
bool IsRegularFile(const char* path);
// The same check, with the file's size in bytes when it passes.
bool RegularFileSize(const char* path, std::uint64_t& size);

// std::fopen by the rules above; null when no reading of the name opens.
std::FILE* OpenFile(const char* path, const char* mode);

// True when the file opens by the name as given, or when the name has no
// other reading: the caller may hand the name itself to a library that opens
// names as given (its messages then name the file as before).
bool OpensAsGiven(const char* path);

}  // namespace hx::platform
