// What is at a path the library could not open or read, in the words a
// modder needs: nothing, something that is not a file, or a file that
// cannot be read and why.
#pragma once

#include <string>

namespace hxhost {

enum class PathKind { Missing, Directory, NotAFile, Unreadable, Readable };

struct PathState {
    PathKind kind = PathKind::Missing;
    std::string reason;  // Unreadable: the system's reason, e.g. "permission denied"
};

// Never blocks: a FIFO or a device is not opened.
PathState StateOf(const std::string& path);

// "is not there", "is a directory, not a file", "cannot be read (permission
// denied)", ... for a path that is not Readable.
std::string Describe(const PathState& state);

}  // namespace hxhost
