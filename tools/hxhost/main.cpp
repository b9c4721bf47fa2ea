// hxhost: runs the library on a game directory the way a game's server and
// client modules would, in one process ("play"), and checks a game's sound
// scripts without starting a game ("check").
#include <cstdio>
#include <string>

#include "Options.h"
#include "ProjectVersion.h"

int main(int argc, char** argv) {
    using namespace hxhost;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    std::string error;
    const bool help = command == "--help" || command == "-h" || command == "help";
    const std::string topic = command == "help" && argc > 2 ? argv[2] : "";
    if (help && argc <= (command == "help" ? 3 : 2) && (topic.empty() || topic == "play" || topic == "check")) {
        std::fputs(topic == "play" ? kPlayUsage : topic == "check" ? kCheckUsage : kUsage, stdout);
        return 0;
    }
    if (command == "--version" && argc == 2) {
        std::printf("hxhost %s\n", HX_VERSION);
        return 0;
    }
    if (help) {
        error = topic.empty() || argc > 3 ? "help takes one topic, play or check"
                                          : "no help on " + topic + "; topics are play and check";
    } else if (command == "--version") {
        error = "--version takes no arguments";
    } else if (command == "play") {
        PlayOptions options;
        switch (ParsePlayOptions(argc, argv, options, error)) {
            case ParseResult::Run: return RunPlay(options);
            case ParseResult::Help: std::fputs(kPlayUsage, stdout); return 0;
            case ParseResult::Error: break;
        }
    } else if (command == "check") {
        CheckOptions options;
        switch (ParseCheckOptions(argc, argv, options, error)) {
            case ParseResult::Run: return RunCheck(options);
            case ParseResult::Help: std::fputs(kCheckUsage, stdout); return 0;
            case ParseResult::Error: break;
        }
    } else {
        error = "unknown command: " + command;
    }
    std::fprintf(stderr, "hxhost: %s\n\n%s", error.c_str(), kUsage);
    return 2;
}
