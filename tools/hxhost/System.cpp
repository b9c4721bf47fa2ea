#include "System.h"

#include "PathText.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <process.h>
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
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

bool RunQuietly(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    // The program's output goes to NUL; the spawn restores this process's own.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = _dup(1), savedErr = _dup(2);
    std::FILE* null = std::fopen("NUL", "w");
    if (null) {
        _dup2(_fileno(null), 1);
        _dup2(_fileno(null), 2);
    }
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const intptr_t status = _spawnvp(_P_WAIT, argv[0], argv.data());
    if (null) std::fclose(null);
    if (savedOut >= 0) _dup2(savedOut, 1), _close(savedOut);
    if (savedErr >= 0) _dup2(savedErr, 2), _close(savedErr);
    return status == 0;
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
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}

bool RunQuietly(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif

}  // namespace hxhost
