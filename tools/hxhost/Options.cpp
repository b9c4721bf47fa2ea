#include "Options.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace hxhost {

const char* const kUsage =
    "usage: hxhost play  [--game DIR] [--scene FILE] [--out FILE.wav] [--picture FILE.png] [--live] [--quiet]\n"
    "       hxhost check [--game DIR] [--script PATH]... [--json]\n"
    "\n"
    "  play   runs a scene against the library: server and client in one process,\n"
    "         60 frames a second, audio to a WAV file (or the sound card with --live),\n"
    "         the overlay drawn offscreen and the last frame kept as a PNG.\n"
    "  check  loads the game's sound scripts as server and client do and reports the\n"
    "         sound table and every problem found; exit 1 when there are errors.\n";

namespace {

// Takes the value of an option that needs one.
bool Value(int argc, char** argv, int& i, std::string& into, std::string& error) {
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        error = std::string(argv[i]) + " needs a value";
        return false;
    }
    into = argv[++i];
    if (into.empty()) {
        error = std::string(argv[i - 1]) + " needs a non-empty value";
        return false;
    }
    return true;
}

}  // namespace

std::string ParsePlayOptions(int argc, char** argv, PlayOptions& o) {
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game") {
            if (!Value(argc, argv, i, o.game, error)) return error;
        } else if (a == "--scene") {
            if (!Value(argc, argv, i, o.scene, error)) return error;
        } else if (a == "--out") {
            if (!Value(argc, argv, i, o.out, error)) return error;
        } else if (a == "--picture") {
            if (!Value(argc, argv, i, o.picture, error)) return error;
        } else if (a == "--live") {
            o.live = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            return "unknown argument for play: " + a;
        }
    }
    if (o.live && !o.out.empty()) return "--out and --live exclude each other: --live plays on the sound card";
    return "";
}

std::string ParseCheckOptions(int argc, char** argv, CheckOptions& o) {
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game") {
            if (!Value(argc, argv, i, o.game, error)) return error;
        } else if (a == "--script") {
            std::string path;
            if (!Value(argc, argv, i, path, error)) return error;
            o.scripts.push_back(path);
        } else if (a == "--json") {
            o.json = true;
        } else {
            return "unknown argument for check: " + a;
        }
    }
    return "";
}

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string p(path);
    return p.substr(0, p.find_last_of('/'));
}

}  // namespace hxhost
