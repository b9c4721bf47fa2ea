#include "HxhostRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestPaths.h"

namespace hxtest {
namespace {

int Run(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

HxhostResult RunProgram(const std::vector<std::string>& args) {
    const std::string base = ScratchDir("program_run_" + std::to_string(getpid()));
    HxhostResult r;
    r.exitCode = Run(args, base + "/out.txt", base + "/err.txt");
    r.out = Slurp(base + "/out.txt");
    r.err = Slurp(base + "/err.txt");
    return r;
}

HxhostResult RunHxhost(const std::vector<std::string>& args) {
    std::vector<std::string> all{BuildDir() + "/hxhost"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

void Sox(const std::vector<std::string>& args) {
    std::vector<std::string> all{"sox", "-V1"};
    all.insert(all.end(), args.begin(), args.end());
    HxhostResult r = RunProgram(all);
    ASSERT_EQ(r.exitCode, 0) << "sox failed: " << r.err;
}

}  // namespace hxtest
