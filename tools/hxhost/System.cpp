/*
 * Wraps operating-system calls in one set of functions with two bodies, the preprocessor choosing
 * the Windows or the Linux one. The command-line builder at the end is compiled on both, though
 * the code here calls it just from the Windows way of running a program. Failures come back as
 * plain values: "." for a folder that can't be found, a default RunResult for a program that did
 * not start. The stop handlers and the child-process waits are linked: the Linux waits retry when
 * a signal interrupts them.
 */
#include "System.h"

#include "PathText.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

#include <csignal>
#include <cstdlib>

#include <cstdio>
#include <filesystem>

namespace hxhost {

#if defined(_WIN32)

std::string ExecutableDirectory() {
    // Installed in a long path, the name may pass MAX_PATH: the buffer grows.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        // A name that does not fit fills the buffer and returns its full size, so only n below the
        // size is a whole name. The size doubles from 260 and the last try is made with 33280
        // characters.
        const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return ".";
        if (n < path.size()) return TextOf(PathOf(path.substr(0, n)).parent_path());
        if (path.size() >= 32768) return ".";
        path.resize(path.size() * 2);
    }
}

// The C runtime's copy, which the audio library's DLL reads, and the
// process's own.
void SetEnvironment(const char* name, const char* value) {
    _putenv_s(name, value);
    ::SetEnvironmentVariableA(name, value);
}

std::string TemporaryFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return ec ? "." : TextOf(folder);
}

void CatchStopSignals(void (*handler)(int)) {
    // The C runtime runs a SIGINT handler on a thread of its own, so handler runs beside the main
    // thread here.
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures. The length is passed explicitly, so n counts no terminating
    // zero; text that can't be converted gives an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

}  // namespace

RunResult RunQuietly(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    std::wstring commandLine = Wide(WindowsCommandLine(args));
    // The handle must be inheritable, and CreateProcessW must be told to inherit, or the child
    // could not write to NUL.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = null;
    startup.hStdError = null;
    PROCESS_INFORMATION process{};
    // The program from the search path only: CreateProcess's own search would
    // look in the working directory (often the game's folder) first.
    std::wstring program;
    if (const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0); size > 0) {
        std::wstring searchPath(size, L'\0');
        // The measured size counts the terminating zero and the second call's result does not, so
        // this resize drops it.
        searchPath.resize(::GetEnvironmentVariableW(L"PATH", searchPath.data(), size));
        std::wstring found(32768, L'\0');
        const DWORD n = ::SearchPathW(searchPath.c_str(), Wide(args[0]).c_str(), L".exe",
                                      static_cast<DWORD>(found.size()), found.data(), nullptr);
        // 0 means not found and a larger n means the buffer was too short; both leave program
        // empty, and nothing is started.
        if (n > 0 && n < found.size()) program = found.substr(0, n);
    }
    const BOOL created = !program.empty() && ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                                              TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                                              &process);
    if (null != INVALID_HANDLE_VALUE) ::CloseHandle(null);
    if (!created) return {};
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {true, static_cast<int>(code)};
}

#else

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    return TextOf(PathOf(std::string(path, static_cast<std::size_t>(n))).parent_path());
}

void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }


std::string TemporaryFolder() { return "/tmp"; }

void CatchStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    // No SA_RESTART is set, so a blocking call can return EINTR when a signal arrives; the loops
    // in RunQuietly retry for that reason.
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}

RunResult RunQuietly(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    // A failed exec is told apart from the program's own exit 127 through a
    // pipe that closes unwritten when the exec succeeds.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {};
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return {};
    }
    if (pid == 0) {
        close(report[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        const char failed = 1;
        [[maybe_unused]] const ssize_t written = write(report[1], &failed, 1);
        // _exit leaves out the exit handlers and buffered output that the child copied from the
        // parent.
        _exit(127);
    }
    // While the parent held its own write end, the read below would never see the pipe close.
    close(report[1]);
    char failed = 0;
    ssize_t n;
    while ((n = read(report[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    int status = 0;
    // The child is waited for even after a failed exec, or it would stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n > 0) return {};
    // A program ended by a signal reports 128 plus its number, as shells do: SIGTERM (15) gives
    // 143.
    return {true, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

#endif

std::string WindowsCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        // An empty argument needs its quotes too, or it would vanish from the line.
        if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += arg;
            continue;
        }
        // Quoted: backslashes double only before a quote (an inner one, or the closing one).
        line += '"';
        std::size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // One backslash before an inner quote becomes three and the quote: two stand for the
            // backslash, the third escapes the quote. Before any other character the backslashes
            // stay as they were.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

}  // namespace hxhost
