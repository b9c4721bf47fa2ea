// Command lines of hxhost's two commands.
#pragma once

#include <string>
#include <vector>

namespace hxhost {

// The game directory when --game is not given: the current directory when
// it holds scripts/sounds.txt, otherwise this one under it: the source tree's
// demo on Linux; none on Windows, whose release has no demo (the run is
// refused with a message instead).
#if defined(_WIN32)
inline constexpr const char* kDefaultGame = "";
#else
inline constexpr const char* kDefaultGame = "demo";
#endif
std::string DefaultGameDirectory();

struct PlayOptions {
    std::string game;     // default: DefaultGameDirectory()
    std::string scene;    // default: <game>/scene.txt
    std::string out;      // default: out/<game name>.wav
    std::string picture;  // default: out/<game name>.png
    bool live = false;      // the sound card, in real time
    bool realtime = false;  // OpenAL's wave writer, in real time
    bool quiet = false;     // no progress lines
};

struct CheckOptions {
    std::string game;  // default: DefaultGameDirectory()
    std::vector<std::string> scripts;  // added scripts, in order
    bool json = false;
    bool problemsOnly = false;  // the problems without the table and the console
};

enum class ParseResult { Run, Help, Error };

// argv[0] is the program, argv[1] the command. On Error, error says what is
// wrong with the arguments.
ParseResult ParsePlayOptions(int argc, char** argv, PlayOptions& options, std::string& error);
ParseResult ParseCheckOptions(int argc, char** argv, CheckOptions& options, std::string& error);

extern const char* const kUsage;       // both commands, short
extern const char* const kPlayUsage;   // play --help
extern const char* const kCheckUsage;  // check --help
extern const char* const kLspUsage;    // lsp --help

int RunPlay(const PlayOptions& options);
int RunCheck(const CheckOptions& options);

}  // namespace hxhost
