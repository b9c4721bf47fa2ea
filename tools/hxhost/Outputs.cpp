#include "Outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "OutputFiles.h"
#include "PathText.h"

namespace hxhost {

std::string CheckOutput(const std::string& path, const char* what) {
    const std::string name = std::string("the ") + what + " " + path;
    struct stat st {};
    if (hxtool::PathStatus(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return name + " is not a regular file; give a new file or a regular file to replace";
        // Proves it can be written, without changing it yet.
        const int fd = open(path.c_str(), O_WRONLY | hxtool::kOutputOpenFlags);
        if (fd < 0) return "cannot write " + name + ": " + std::strerror(errno);
        close(fd);
        return "";
    }
    if (errno != ENOENT) return "cannot write " + name + ": " + std::strerror(errno);
    const std::filesystem::path parent = PathOf(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return "cannot make the folder of " + name + ": " + ec.message();
    }
    // A trial creation answers whether the folder takes new files (also for
    // root, whom permission bits do not stop, on a read-only or virtual file system).
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | hxtool::kOutputOpenFlags, 0644);
    if (fd < 0) return "cannot write " + name + ": " + std::strerror(errno);
    close(fd);
    // Gone again before the run: where the narrow name cannot remove it (a
    // long path on Windows) the wide one does; an empty picture is never left.
    std::error_code ec;
    if (unlink(path.c_str()) != 0 && !std::filesystem::remove(PathOf(path), ec))
        return "cannot write " + name + ": the empty trial file made there cannot be removed (" + ec.message() + ")";
    return "";
}

}  // namespace hxhost
