// Where the game's files are, for the files the library opens by path
// (clips and music): the directory the host names, or the working directory
// when it names none, so that a missing answer never points at the
// filesystem root. The host file system module falls back the same way.
#pragma once

#include "hostlink/HostTables.h"

namespace hx {

inline constexpr const char* kDefaultGameDirectory = ".";

// Asked of the host on every call: the game may change directory.
inline const char* GameDirectory() {
    auto entry = host::Entry<host::kGameDirectory>();
    const char* dir = entry ? entry() : nullptr;
    return dir && *dir ? dir : kDefaultGameDirectory;
}

}  // namespace hx
