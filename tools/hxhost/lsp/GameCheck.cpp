/*
 * Runs the check program on a temporary mirror of a game and turns the outcome into a CheckRun.
 * Run has BuildShadow rebuild the mirror under m_scratch, starts the program through RunCollect,
 * which gathers both output streams and the wait status, and then parses standard output as JSON.
 * A step that fails leaves its reason in failure and ends the run with ok still false. Runs of one
 * GameCheck share the same mirror folder, so they must not overlap.
 */
#include "GameCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

extern char** environ;

namespace hxlsp {

namespace fs = std::filesystem;

namespace {

// A check that takes longer than this is stuck: it is ended and said so.
constexpr auto kCheckTimeout = std::chrono::seconds(120);

// Runs args with stdout and stderr collected.
bool RunCollect(const std::vector<std::string>& args, std::string& out, std::string& err, int& status,
                std::string& failure) {
    // True means only that the program was started and has ended; how it ended is in status, which
    // the caller must judge. On false, failure holds the reason.
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these descriptors out of the program; it gets only the copies that dup2
    // places at 1 and 2, which do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        failure = std::string("a pipe could not be made: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        failure = std::string("a pipe could not be made: ") + std::strerror(errno);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The check starts with every signal as a program expects it: none blocked, none ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent's write ends had to be closed first: while one is open, the read ends never
    // report end of file and the loop below would run to the deadline.
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        failure = "hxhost could not be started (" + args[0] + "): " + std::strerror(spawned);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kCheckTimeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Both pipes are watched at once, since a program blocked on a full stderr pipe would
        // never finish its stdout. The wait is the time left: 119 seconds in, poll gets at most
        // 1000 ms, and when that runs out the next round finds no time left.
        const int r = ::poll(fds, 2, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP can come while output is still in the pipe, so it leads to a read too; only
            // a read of 0 or a real error closes the pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[65536];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // The kill must come before waitpid, which would otherwise wait for the stuck program. waitpid
    // is needed in either case, to fetch status and leave no zombie.
    if (timedOut) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        failure = "hxhost check did not finish within " + std::to_string(kCheckTimeout.count()) + " seconds";
        return false;
    }
    return true;
}

}  // namespace

GameCheck::~GameCheck() {
    std::error_code ec;
    fs::remove_all(m_scratch, ec);
}

// The shadow holds a link to every entry of the game, except the folders on
// the way to an edited file, which are made real so the file can be written.
bool GameCheck::BuildShadow(const std::string& game, const std::map<std::string, std::string>& buffers,
                            std::string& error) {
    std::error_code ec;
    const fs::path shadow = fs::path(m_scratch) / "game";
    // remove_all deletes links and not what they point to, so clearing the old mirror leaves the
    // game's own files alone.
    fs::remove_all(shadow, ec);
    if (ec) {
        error = "the scratch folder " + shadow.string() + " could not be cleared: " + ec.message();
        return false;
    }
    std::set<std::string> ways;  // folders (game-relative) that hold an edited file
    // For "scripts/ui/a.txt" this adds "scripts/ui" and "scripts"; a file at the top of the game
    // adds nothing.
    for (const auto& [path, text] : buffers)
        for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path()) ways.insert(p.generic_string());
    std::vector<std::pair<fs::path, std::string>> todo{{fs::path(game), ""}};
    fs::create_directories(shadow, ec);
    while (!todo.empty() && !ec) {
        auto [real, rel] = todo.back();
        todo.pop_back();
        for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string childRel = rel.empty() ? name : rel + "/" + name;
            // An edited file gets no link: the write below would go through it and overwrite the
            // real file.
            if (buffers.count(childRel)) continue;
            if (ways.count(childRel) && it->is_directory(ec)) {
                fs::create_directory(shadow / childRel, ec);
                todo.emplace_back(it->path(), childRel);
            } else {
                // A relative target would be resolved from the link's own folder, so the path is
                // made absolute.
                fs::create_symlink(fs::absolute(it->path()), shadow / childRel, ec);
            }
        }
    }
    for (const auto& [path, text] : buffers) {
        if (ec) break;
        // Makes the folders that are not on disk either, as for a buffer whose folder was never
        // saved.
        fs::create_directories((shadow / path).parent_path(), ec);
        if (ec) break;
        std::ofstream file(shadow / path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!file.flush()) {
            error = "the edited text of " + path + " could not be written to " + (shadow / path).string();
            return false;
        }
    }
    if (ec) {
        error = "the game could not be mirrored in " + shadow.string() + ": " + ec.message();
        return false;
    }
    return true;
}

CheckRun GameCheck::Run(const std::string& game, const std::map<std::string, std::string>& buffers,
                        const std::vector<std::string>& added, bool problemsOnly) {
    CheckRun run;
    if (!BuildShadow(game, buffers, run.failure)) return run;
    const std::string shadow = (fs::path(m_scratch) / "game").string();
    std::string out, err;
    int status = 0;
    std::vector<std::string> args{m_program, "check", "--game", shadow, "--json"};
    if (problemsOnly) args.push_back("--problems-only");
    for (const std::string& script : added) {
        args.push_back("--script");
        args.push_back(script);
    }
    if (!RunCollect(args, out, err, status, run.failure)) return run;
    // 0 and 1 are reports (clean, or with errors); anything else is a failure of the check itself.
    const bool reported = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    if (reported) run.report = nlohmann::json::parse(out, nullptr, false);
    // The report must be a JSON object, so output such as "[]" is refused like broken text. After
    // a signal or an exit status of 2, out was not parsed at all and report is still null.
    if (!reported || run.report.is_discarded() || !run.report.is_object()) {
        std::string why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                              : "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (reported) why = "its report is not JSON";
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        run.failure = "hxhost check failed (" + why + ")" + (err.empty() ? "" : ": " + err.substr(0, 2000));
        // Clears a discarded or unexpected value, so a failed run carries a null report.
        run.report = nlohmann::json();
        return run;
    }
    run.ok = true;
    return run;
}

}  // namespace hxlsp
