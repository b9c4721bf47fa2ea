// A load generator for the benchmarks that measure under load: one spinning
// child process per core for as long as it lives. The children end (and are
// reaped) when it goes, and die with the benchmark process if that dies
// first.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace hxbench {

class BusyCores {
public:
    explicit BusyCores(unsigned processes = std::thread::hardware_concurrency()) {
        const pid_t parent = getpid();
        for (unsigned i = 0; i < processes; ++i) {
            pid_t pid = fork();
            if (pid == 0) Spin(parent);
            if (pid > 0) m_children.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t child : m_children) kill(child, SIGKILL);
        for (pid_t child : m_children) waitpid(child, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    unsigned Count() const { return static_cast<unsigned>(m_children.size()); }

private:
    [[noreturn]] static void Spin(pid_t parent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);  // the parent went before the line above
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }

    std::vector<pid_t> m_children;
};

}  // namespace hxbench
