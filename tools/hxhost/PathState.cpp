/*
 * Asks the file system what a path is, opens it only once it is known to be a regular file, and
 * words the result for a message. Each check returns at once, so the later ones rely on those
 * before them.
 */
#include "PathState.h"

#include "PathText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hxhost {
namespace {

// "Permission denied" as it reads inside a sentence.
std::string Lowered(std::string reason) {
    // Only the first letter changes, and the cast keeps tolower defined for bytes above 127.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

}  // namespace

PathState StateOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    // A path that runs through a file, such as "a.txt/b", gives not_a_directory and so counts as
    // Missing, not Unreadable.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return {PathKind::Unreadable, Lowered(ec.message())};  // a folder on the way that cannot be searched
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return {PathKind::Directory, ""};
    if (!fs::is_regular_file(status)) return {PathKind::NotAFile, ""};
    // status succeeds even without read permission on the file itself, so only opening it shows
    // whether it can be read.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {PathKind::Unreadable, Lowered(std::strerror(errno))};
    std::fclose(file);
    return {PathKind::Readable, ""};
}

std::string Describe(const PathState& state) {
    switch (state.kind) {
        case PathKind::Missing: return "is not there";
        case PathKind::Directory: return "is a directory, not a file";
        case PathKind::NotAFile: return "is not a regular file";
        case PathKind::Unreadable: return "cannot be read (" + state.reason + ")";
        case PathKind::Readable: break;
    }
    return "is there and can be read";
}

}  // namespace hxhost
