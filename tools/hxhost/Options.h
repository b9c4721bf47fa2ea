// Command lines of hxhost's two commands.
#pragma once

#include <string>
#include <vector>

namespace hxhost {

struct PlayOptions {
    std::string game = "demo";
    std::string scene;    // default: <game>/scene.txt
    std::string out;      // default: out/<game name>.wav
    std::string picture;  // default: out/<game name>.png
    bool live = false;
    bool quiet = false;   // no progress lines
};

struct CheckOptions {
    std::string game = "demo";
    std::vector<std::string> scripts;  // added scripts, in order
    bool json = false;
};

// Both return an empty text on success, otherwise what is wrong with the
// arguments (argv[0] is the program, argv[1] the command).
std::string ParsePlayOptions(int argc, char** argv, PlayOptions& options);
std::string ParseCheckOptions(int argc, char** argv, CheckOptions& options);

extern const char* const kUsage;

int RunPlay(const PlayOptions& options);
int RunCheck(const CheckOptions& options);

// Where the built library and the host's file system module are: beside
// the hxhost executable.
std::string ExecutableDirectory();

}  // namespace hxhost
