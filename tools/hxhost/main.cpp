// hxhost: runs the library on a game directory the way a game's server and
// client modules would, in one process ("play"), and checks a game's sound
// scripts without starting a game ("check").
#include <cstdio>
#include <cstring>
#include <string>

#include "Options.h"

int main(int argc, char** argv) {
    using namespace hxhost;
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    std::string error;
    if (command == "play") {
        PlayOptions options;
        error = ParsePlayOptions(argc, argv, options);
        if (error.empty()) return RunPlay(options);
    } else if (command == "check") {
        CheckOptions options;
        error = ParseCheckOptions(argc, argv, options);
        if (error.empty()) return RunCheck(options);
    } else {
        error = "unknown command: " + command;
    }
    std::fprintf(stderr, "hxhost: %s\n\n%s", error.c_str(), kUsage);
    return 2;
}
