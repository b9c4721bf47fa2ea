#include "Options.h"

#include <cstring>
#include <filesystem>

namespace hxhost {

const char* const kUsage =
    "usage: hxhost play  [--game DIR] [--scene FILE] [--out FILE.wav] [--picture FILE.png]\n"
    "                    [--realtime | --live] [--quiet]\n"
    "       hxhost check [--game DIR] [--script PATH]... [--json] [--problems-only]\n"
    "       hxhost lsp\n"
    "       hxhost help | --help | --version\n"
    "\n"
    "  play   runs a scene against the library: server and client in one process,\n"
    "         60 frames a second, audio rendered to a WAV file, the overlay drawn\n"
    "         offscreen and one frame kept as a PNG.\n"
    "  check  loads the game's sound scripts as server and client do and reports the\n"
    "         sound table and every problem found; exit 1 when there are errors.\n"
    "  lsp    a language server for editors: check's problems as you type, with\n"
    "         completion, hover and go to definition, over standard input and output.\n"
    "\n"
    "  --game DIR  the game directory; without it, the current directory when it\n"
    "              holds scripts/sounds.txt, otherwise ./demo.\n"
    "  hxhost play --help and hxhost check --help tell more.\n";

const char* const kPlayUsage =
    "usage: hxhost play [--game DIR] [--scene FILE] [--out FILE.wav] [--picture FILE.png]\n"
    "                   [--realtime | --live] [--quiet]\n"
    "\n"
    "Runs the scene (default DIR/scene.txt) against the library at 60 frames a second.\n"
    "\n"
    "  --game DIR        the game directory; without it, the current directory when it\n"
    "                    holds scripts/sounds.txt, otherwise ./demo\n"
    "  --scene FILE      the scene to play (default DIR/scene.txt)\n"
    "  --out FILE.wav    the WAV file (default out/<game>.wav); beside it FILE.wav.png\n"
    "                    (waveform) and FILE.spectrogram.png (with sox)\n"
    "  --picture FILE    the chosen frame as a PNG (default out/<game>.png)\n"
    "  --realtime        record through OpenAL's wave writer in real time instead of\n"
    "                    rendering as fast as the machine allows\n"
    "  --live            play on the sound card, in real time (no WAV)\n"
    "  --quiet           no progress lines\n"
    "\n"
    "Outputs must be new files or regular files, which are replaced. Exit status:\n"
    "0 done; 1 a problem while playing (a sound not registered, music not started,\n"
    "an added script missing, an output not written); 2 bad arguments, scene or\n"
    "output path; 130 stopped by Ctrl-C or SIGTERM (the WAV holds what was rendered).\n";

const char* const kCheckUsage =
    "usage: hxhost check [--game DIR] [--script PATH]... [--json] [--problems-only]\n"
    "\n"
    "Loads scripts/sounds.txt and the added scripts with the library's own server and\n"
    "client code and prints the sound table, the console messages of the loading and,\n"
    "last, the problems found.\n"
    "\n"
    "  --game DIR     the game directory; without it, the current directory when it\n"
    "                 holds scripts/sounds.txt, otherwise ./demo\n"
    "  --script PATH  an added script, as a game passes it to AddScript (repeatable)\n"
    "  --json         the same report as JSON\n"
    "  --problems-only  only the problems (in JSON: without \"sounds\" and \"console\")\n"
    "\n"
    "Exit status: 0 no errors; 1 errors found, or the report could not be written;\n"
    "2 bad arguments or no game directory; 3 an internal error of hxhost.\n";

const char* const kLspUsage =
    "usage: hxhost lsp\n"
    "\n"
    "A language server (the Language Server Protocol over standard input and output)\n"
    "for a game's sound scripts and scenes. Each open file's game is the nearest\n"
    "folder above it holding scripts/sounds.txt, else the workspace folder. Problems\n"
    "are those hxhost check reports, on the text as the editor holds it.\n"
    "\n"
    "Exit status: 0 after shutdown and exit; 1 when the input ended without them.\n";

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

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

std::string DefaultGameDirectory() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file("scripts/sounds.txt", ec)) return kDefaultGame;
    std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? "." : here.string();
}

ParseResult ParsePlayOptions(int argc, char** argv, PlayOptions& o, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsHelp(a)) return ParseResult::Help;
        bool ok = true;
        if (a == "--game") {
            ok = Value(argc, argv, i, o.game, error);
        } else if (a == "--scene") {
            ok = Value(argc, argv, i, o.scene, error);
        } else if (a == "--out") {
            ok = Value(argc, argv, i, o.out, error);
        } else if (a == "--picture") {
            ok = Value(argc, argv, i, o.picture, error);
        } else if (a == "--live") {
            o.live = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            error = "unknown argument for play: " + a;
            ok = false;
        }
        if (!ok) return ParseResult::Error;
    }
    if (o.live && !o.out.empty()) error = "--out and --live exclude each other: --live plays on the sound card";
    if (o.live && o.realtime) error = "--realtime and --live exclude each other: --live plays on the sound card";
    if (!error.empty()) return ParseResult::Error;
    if (o.game.empty()) o.game = DefaultGameDirectory();
    return ParseResult::Run;
}

ParseResult ParseCheckOptions(int argc, char** argv, CheckOptions& o, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsHelp(a)) return ParseResult::Help;
        if (a == "--game") {
            if (!Value(argc, argv, i, o.game, error)) return ParseResult::Error;
        } else if (a == "--script") {
            std::string path;
            if (!Value(argc, argv, i, path, error)) return ParseResult::Error;
            o.scripts.push_back(path);
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--problems-only") {
            o.problemsOnly = true;
        } else {
            error = "unknown argument for check: " + a;
            return ParseResult::Error;
        }
    }
    if (o.game.empty()) o.game = DefaultGameDirectory();
    return ParseResult::Run;
}

}  // namespace hxhost
