// hxhost: runs the library on a game directory the way a game's server and
// client modules would, in one process ("play"), and checks a game's sound
// scripts without starting a game ("check").
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "Options.h"
#include "ProjectVersion.h"
#ifdef HX_HAS_LSP
#include "lsp/Server.h"
#endif

namespace {

#if defined(_WIN32)
// The manifest makes this process's text UTF-8; a console shows it as such
// only in its UTF-8 code page, which is given back at the end.
struct ConsoleUtf8 {
    UINT previous = ::GetConsoleOutputCP();
    ConsoleUtf8() { ::SetConsoleOutputCP(CP_UTF8); }
    ~ConsoleUtf8() {
        if (previous) ::SetConsoleOutputCP(previous);
    }
};
#else
struct ConsoleUtf8 {};
#endif

int Run(int argc, char** argv) {
    using namespace hxhost;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    std::string error;
    const bool help = command == "--help" || command == "-h" || command == "help";
    const std::string topic = command == "help" && argc > 2 ? argv[2] : "";
    if (help && argc <= (command == "help" ? 3 : 2) && (topic.empty() || topic == "play" || topic == "check" || topic == "lsp")) {
        std::fputs(topic == "play" ? kPlayUsage : topic == "check" ? kCheckUsage : topic == "lsp" ? kLspUsage : kUsage,
                   stdout);
        return 0;
    }
    if (command == "--version" && argc == 2) {
        std::printf("hxhost %s\n", HX_VERSION);
        return 0;
    }
    if (help) {
        error = topic.empty() || argc > 3 ? "help takes one topic, play, check or lsp"
                                          : "no help on " + topic + "; topics are play, check and lsp";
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
    } else if (command == "lsp") {
        if (argc > 2 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
            std::fputs(kLspUsage, stdout);
            return 0;
        }
        if (argc > 2) {
            error = std::string("lsp takes no arguments: ") + argv[2];
        } else {
#ifdef HX_HAS_LSP
            return hxlsp::RunLsp();
#else
            std::fputs("hxhost: lsp is not available in this build (it needs a POSIX system)\n", stderr);
            return 2;
#endif
        }
    } else {
        error = "unknown command: " + command;
    }
    std::fprintf(stderr, "hxhost: %s\n\n%s", error.c_str(), kUsage);
    return 2;
}

// A report or summary that did not reach its reader is a failure, whatever
// was found: the caller would otherwise read nothing as success.
int OutputWritten(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    if (flushed && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "hxhost: the output could not be written: %s\n",
                 reason ? std::strerror(reason) : "write error");
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    // Held until the output is flushed, so that all of it shows as UTF-8.
    [[maybe_unused]] const ConsoleUtf8 console;
    // The floor under every command: nothing ends by an uncaught exception.
    try {
        return OutputWritten(Run(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hxhost: internal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "hxhost: internal error: an unknown exception\n");
    }
    return 3;
}
