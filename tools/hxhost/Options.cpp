/*
 * Holds the help texts and turns the arguments of play and check into their option structs. Both
 * parsers start at argv[2], after the program and the command, and stop at the first help request
 * or bad argument. Value reads an option's argument and moves the caller's index past it. When the
 * whole line is accepted, paths are put in plain form and DefaultGame fills in a game directory if
 * none was given. Run means the options are complete, and Error comes with its reason in error.
 */
#include "Options.h"

#include <cstring>
#include <filesystem>

#include "PathText.h"

namespace hxhost {

// Windows refuses --realtime (the library stays loaded until the process
// ends, see Play.cpp) and has no default game: its help says neither.
#if defined(_WIN32)
#define HX_AUDIO_MODES "[--live]"
#define HX_OR_DEMO ""
#else
// Has to be a macro for a string literal, because the help texts below are joined from adjacent
// literals at compile time.
#define HX_AUDIO_MODES "[--realtime | --live]"
#define HX_OR_DEMO ", otherwise ./demo"
#endif

const char* const kUsage =
    "usage: hxhost play  [--game DIR] [--scene FILE] [--out FILE.wav] [--picture FILE.png]\n"
    "                    " HX_AUDIO_MODES " [--quiet]\n"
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
    "              holds scripts/sounds.txt" HX_OR_DEMO ".\n"
    "  hxhost play --help and hxhost check --help tell more.\n";

// Must be kept in step with ParsePlayOptions by hand. The conditional part hides --realtime from
// the Windows help only; the parser accepts the option on every platform.
const char* const kPlayUsage =
    "usage: hxhost play [--game DIR] [--scene FILE] [--out FILE.wav] [--picture FILE.png]\n"
    "                   " HX_AUDIO_MODES " [--quiet]\n"
    "\n"
    "Runs the scene (default DIR/scene.txt) against the library at 60 frames a second.\n"
    "\n"
    "  --game DIR        the game directory; without it, the current directory when it\n"
    "                    holds scripts/sounds.txt" HX_OR_DEMO "\n"
    "  --scene FILE      the scene to play (default DIR/scene.txt)\n"
    "  --out FILE.wav    the WAV file (default out/<game>.wav); beside it FILE.wav.png\n"
    "                    (waveform) and FILE.spectrogram.png (with sox)\n"
    "  --picture FILE    the chosen frame as a PNG (default out/<game>.png)\n"
#if !defined(_WIN32)
    "  --realtime        record through OpenAL's wave writer in real time instead of\n"
    "                    rendering as fast as the machine allows\n"
#endif
    "  --live            play on the sound card, in real time (no WAV)\n"
    "  --quiet           no progress lines\n"
    "\n"
    "Outputs must be new files or regular files, which are replaced. When writing\n"
    "the WAV fails (a full disk, a file-size limit) the run stops and the WAV keeps\n"
    "what was written, its header made to say so; when even that fails, the WAV is\n"
    "removed. The message says which.\n"
    "\n"
    "Exit status: 0 done; 1 a problem of the run, listed in the summary (a sound\n"
    "not registered, refused for want of a voice, muted by its team or starting no\n"
    "voice; a clip that did not load; music not started; a step after the scene's\n"
    "end; an added script missing; an output not written); 2 bad arguments, scene\n"
    "or output path; 130 stopped by Ctrl-C or SIGTERM (the WAV holds what was\n"
    "rendered).\n";

// The options listed here are the ones ParseCheckOptions accepts, so a change to either needs the
// other.
const char* const kCheckUsage =
    "usage: hxhost check [--game DIR] [--script PATH]... [--json] [--problems-only]\n"
    "\n"
    "Loads scripts/sounds.txt and the added scripts with the library's own server and\n"
    "client code and prints the sound table, the console messages of the loading and,\n"
    "last, the problems found.\n"
    "\n"
    "  --game DIR     the game directory; without it, the current directory when it\n"
    "                 holds scripts/sounds.txt" HX_OR_DEMO "\n"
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
    // A word starting with two dashes counts as the next option. "--out --quiet" therefore reports
    // that --out needs a value instead of writing a file called --quiet. A single dash is allowed,
    // so "--out -h" names a file and does not ask for help.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        error = std::string(argv[i]) + " needs a value";
        return false;
    }
    // Moves the caller's index too, so its loop goes on after the value. From here the option's
    // own name is at i - 1, which the message below uses.
    into = argv[++i];
    // Later steps take an empty string to mean that the option was not given. Accepting one here,
    // perhaps from an unset shell variable, would quietly select the default.
    if (into.empty()) {
        error = std::string(argv[i - 1]) + " needs a non-empty value";
        return false;
    }
    return true;
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

ParseResult DefaultGame(std::string& game, std::string& error) {
    // A directory given with --game is kept as it is, and whether it exists is not checked here.
    // The error below is for the case where the current directory is no game and there is no
    // default either.
    if (game.empty()) game = DefaultGameDirectory();
    if (!game.empty()) return ParseResult::Run;
    error = "no game directory: the current directory holds no scripts/sounds.txt; give one with --game DIR";
    return ParseResult::Error;
}

}  // namespace

std::string DefaultGameDirectory() {
    std::error_code ec;
    // The error_code form does not throw, so a file that cannot be examined is treated like a
    // missing one.
    if (!std::filesystem::is_regular_file("scripts/sounds.txt", ec)) return kDefaultGame;
    std::filesystem::path here = std::filesystem::current_path(ec);
    // The full path carries the directory's name, which "." does not. If it cannot be had, "."
    // still names the place where the script was just found.
    return ec ? "." : TextOf(here);
}

ParseResult ParsePlayOptions(int argc, char** argv, PlayOptions& o, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Help wins over whatever follows it, but not over an earlier mistake: "play --bogus
        // --help" is an error.
        if (IsHelp(a)) return ParseResult::Help;
        bool ok = true;
        if (a == "--game") {
            // An option given twice overwrites its first value, so the last one counts.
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
    // Checked after the loop so that the order of the options does not matter. When both conflicts
    // are present, the second message replaces the first.
    if (o.live && !o.out.empty()) error = "--out and --live exclude each other: --live plays on the sound card";
    if (o.live && o.realtime) error = "--realtime and --live exclude each other: --live plays on the sound card";
    // This tests the text and not a flag, so the caller must pass error in empty, or a good
    // command line is refused.
    if (!error.empty()) return ParseResult::Error;
    // Options that were not given pass through here as well. PlainPath has to leave an empty
    // string empty, because DefaultGame recognises a missing --game by that.
    for (std::string* path : {&o.game, &o.scene, &o.out, &o.picture}) *path = PlainPath(*path);
    return DefaultGame(o.game, error);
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
            // Added scripts keep their order and their spelling. Unlike the game directory they
            // are not put through PlainPath, since they are meant to be written as a game passes
            // them to AddScript.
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
    o.game = PlainPath(o.game);
    // Reached only when all arguments were accepted, so a bad option is reported before a missing
    // game directory.
    return DefaultGame(o.game, error);
}

}  // namespace hxhost
