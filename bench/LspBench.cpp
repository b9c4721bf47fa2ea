// hxhost lsp, keystroke to diagnostics: a game of 10,000 definitions (a main
// script including ten files of 1,000), one included file open in the
// server; each edit changes a value in it and the time runs until the
// server has published that version's diagnostics. The server (and the
// check it runs) is held to one core. The baseline, measured in the same
// run: what the server runs for it, hxhost check --json --problems-only on
// the same game as its own process, on the same core. The edit's time includes the server's wait after a keystroke
// (debounce, its default).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchRatio.h"
#include "support/AudioFiles.h"

namespace {

using hxbench::Clock;
using hxbench::SecondsSince;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kFiles = 10, kPerFile = 1000, kEdits = 15;

std::string IncludedText(int file, const char* vol) {
    std::string text;
    for (int i = 0; i < kPerFile; ++i) {
        const std::string name = "s" + std::to_string(file) + "." + std::to_string(i);
        text += "\"" + name + "\"\n{\n\t\"attn\" \"" + (i % 2 ? "ATTN_NORM" : "ATTN_IDLE") + "\"\n\t\"vol\" \"" +
                (i == 0 ? vol : "0.8") + "\"\n\t\"clip\" \"bench/c" + std::to_string(i % 20) + ".wav\"\n}\n";
    }
    return text;
}

bool MakeGame(const std::string& dir) {
    fs::create_directories(dir + "/scripts");
    for (int i = 0; i < 20; ++i) {
        const std::string path = dir + "/sound/bench/c" + std::to_string(i) + ".wav";
        hxtest::Tone tone;
        tone.rate = 22050;
        tone.seconds = 0.02;
        if (!fs::exists(path) && !hxtest::MakeTone(path, tone)) return false;
    }
    std::string main = "\"sounds\"\n{\n\t\"attenuations\" { \"ATTN_NORM\" \"0.8\" \"ATTN_IDLE\" \"2\" }\n\t\"SoundDefs\"\n\t{\n";
    for (int f = 0; f < kFiles; ++f) {
        main += "\t\t#include \"part" + std::to_string(f) + ".txt\"\n";
        std::ofstream(dir + "/scripts/part" + std::to_string(f) + ".txt", std::ios::trunc) << IncludedText(f, "0.8");
    }
    main += "\t}\n}\n";
    std::ofstream(dir + "/scripts/sounds.txt", std::ios::trunc) << main;
    return true;
}

// One CPU of those this process may use.
void PinToOneCore() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
}

pid_t Spawn(const std::vector<std::string>& args, int in, int out) {
    const pid_t pid = fork();
    if (pid == 0) {
        PinToOneCore();
        dup2(in, 0);
        dup2(out, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

class Session {
public:
    bool Start() {
        int toServer[2], fromServer[2];
        // Close-on-exec: the server must hold no end of its own pipes, or it never sees its input end.
        if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) return false;
        m_pid = Spawn({HX_BENCH_HXHOST, "lsp"}, toServer[0], fromServer[1]);
        close(toServer[0]);
        close(fromServer[1]);
        m_in = toServer[1];
        m_out = fromServer[0];
        return m_pid > 0;
    }
    // The end of its input ends the server, which clears its scratch folder;
    // one that does not end within ten seconds is killed.
    ~Session() {
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        if (m_pid <= 0) return;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    bool Send(const json& message) {
        const std::string body = message.dump();
        const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        return write(m_in, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    // The next message, or null at the end of the stream.
    json Next() {
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t at = m_buffer.find("Content-Length: ");
                const std::size_t length = std::stoul(m_buffer.substr(at + 16, end - at - 16));
                if (m_buffer.size() >= end + 4 + length) {
                    json message = json::parse(m_buffer.substr(end + 4, length), nullptr, false);
                    m_buffer.erase(0, end + 4 + length);
                    return message;
                }
            }
            char chunk[65536];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return nullptr;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Waits for the diagnostics of uri at version; false when the server ended.
    bool WaitDiagnostics(const std::string& uri, int version) {
        for (json m = Next(); !m.is_null(); m = Next())
            if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
                m["params"].value("version", -1) == version)
                return true;
        return false;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

double CheckProcess(const std::string& dir) {
    const int null = open("/dev/null", O_RDWR);
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({HX_BENCH_HXHOST, "check", "--game", dir, "--json", "--problems-only"}, null, null);
    int status = 0;
    waitpid(pid, &status, 0);
    close(null);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? SecondsSince(start) : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void LspKeystrokeToDiagnostics(benchmark::State& state) {
    const std::string dir = std::string(HX_BENCH_SCRATCH_DIR) + "/lsp-10000";
    if (!MakeGame(dir)) {
        state.SkipWithError("could not build the benchmark's game directory");
        return;
    }
    const std::string path = fs::absolute(dir + "/scripts/part3.txt").string();
    const std::string uri = "file://" + path;
    for (auto _ : state) {
        Session s;
        if (!s.Start() ||
            !s.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                     {"params", {{"capabilities", json::object()}, {"rootUri", "file://" + fs::absolute(dir).string()}}}}) ||
            !s.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}}) ||
            !s.Send({{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", uri}, {"languageId", "hx"}, {"version", 1}, {"text", IncludedText(3, "0.8")}}}}}}) ||
            !s.WaitDiagnostics(uri, 1)) {
            state.SkipWithError("the server did not answer");
            return;
        }
        std::vector<double> edits, checks;
        for (int v = 2; v < 2 + kEdits; ++v) {
            // "0.8" <-> "0.9": the last digit of the first definition's vol (line 3, column 10).
            const json change = {{"range", {{"start", {{"line", 3}, {"character", 10}}}, {"end", {{"line", 3}, {"character", 11}}}}},
                                 {"text", v % 2 ? "8" : "9"}};
            const Clock::time_point start = Clock::now();
            s.Send({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params", {{"textDocument", {{"uri", uri}, {"version", v}}}, {"contentChanges", json::array({change})}}}});
            if (!s.WaitDiagnostics(uri, v)) {
                state.SkipWithError("the server ended");
                return;
            }
            edits.push_back(SecondsSince(start));
            checks.push_back(CheckProcess(dir));
            if (checks.back() < 0) {
                state.SkipWithError("hxhost check failed");
                return;
            }
        }
        state.SetIterationTime(Median(edits));
        hxbench::ReportRatio(state, "vs_check", hxbench::RatioOf::Time, "keystroke_to_diagnostics", Median(edits),
                             "check", Median(checks));
        state.counters["worst_edit_ms"] = 1e3 * *std::max_element(edits.begin(), edits.end());
    }
    state.counters["sounds"] = kFiles * kPerFile;
}
BENCHMARK(LspKeystrokeToDiagnostics)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
