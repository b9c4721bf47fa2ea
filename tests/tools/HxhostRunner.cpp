/*
 * Runs programs as child processes and builds the small games they work on. Output goes to files
 * in a scratch directory rather than through pipes, so a child can't block on a full pipe and its
 * stderr can be read while it still runs. RunProgram starts, waits and reads in one call;
 * RunningProgram splits these steps so that a test can signal the child in between. Both must reap
 * the child before reading the final output.
 */
#include "HxhostRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/AudioFiles.h"
#include "support/TestPaths.h"

namespace hxtest {
namespace {

pid_t Start(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
            const std::string& cwd) {
    pid_t pid = fork();
    if (pid == 0) {
        // The directory changes before anything is opened or executed, so relative output or
        // program paths would be resolved in cwd. The child leaves through _exit, which skips the
        // exit handlers and stream buffers inherited from the test process.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execvp needs the null pointer to find the end of the arguments. It returns only on
        // failure, and 127 is then the shell's usual code for a command not found.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int Finish(pid_t pid) {
    int status = 0;
    // A signal that arrives in the test process may interrupt the wait, which is then simply
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported as shells do it: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

HxhostResult RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
    const std::string base = ScratchDir("program_run_" + std::to_string(getpid()));
    HxhostResult r;
    r.exitCode = Finish(Start(args, base + "/out.txt", base + "/err.txt", cwd));
    r.out = Slurp(base + "/out.txt");
    r.err = Slurp(base + "/err.txt");
    return r;
}

std::string HxhostPath() { return BuildDir() + "/hxhost"; }

RunningProgram::RunningProgram(const std::vector<std::string>& args)
    : m_base(ScratchDir("program_running_" + std::to_string(getpid()))) {
    m_pid = Start(args, m_base + "/out.txt", m_base + "/err.txt", "");
}

RunningProgram::~RunningProgram() {
    // Still positive only if Wait was not called; the child is then killed and reaped so that it
    // does not outlive the test.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        Finish(m_pid);
    }
}

void RunningProgram::Signal(int signal) { kill(m_pid, signal); }

std::string RunningProgram::ErrSoFar() const { return Slurp(m_base + "/err.txt"); }

HxhostResult RunningProgram::Wait() {
    HxhostResult r;
    r.exitCode = Finish(m_pid);
    // Marks the child as reaped, so the destructor does not signal a process id that the system
    // may have given to another process.
    m_pid = -1;
    r.out = Slurp(m_base + "/out.txt");
    r.err = Slurp(m_base + "/err.txt");
    return r;
}

HxhostResult RunHxhost(const std::vector<std::string>& args) {
    std::vector<std::string> all{HxhostPath()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

void WriteToneGame(const std::string& game) {
    WriteFile(game + "/scripts/sounds.txt", R"("sounds"
{
    "attenuations" { "ATTN_NONE" "0" }
    "SoundDefs"
    {
        "test.tone" { "attn" "ATTN_NONE"  "playlooped" "1"  "clip" "tone.wav" }
    }
}
)");
    std::filesystem::create_directories(game + "/sound/music");
    // The fatal assertions need a void function and end only this helper, not the test that called
    // it.
    ASSERT_TRUE(MakeTone(game + "/sound/tone.wav", {AudioFormat::Wav, 1, 44100, 1.0, 440.0, 0.5}));
    ASSERT_TRUE(MakeTone(game + "/sound/music/theme.flac", {AudioFormat::Flac, 2, 44100, 3.0, 220.0, 0.25}));
}

void Sox(const std::vector<std::string>& args) {
    std::vector<std::string> all{"sox", "-V1"};
    all.insert(all.end(), args.begin(), args.end());
    HxhostResult r = RunProgram(all);
    ASSERT_EQ(r.exitCode, 0) << "sox failed: " << r.err;
}

}  // namespace hxtest
