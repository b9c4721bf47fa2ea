// hxhost check on large games, against the library's own client load of the
// same scripts measured in the same iteration ("vs_load"): check loads them on
// both sides with a load report, finds the problems and prints the table, so
// it costs a small multiple of the load, whatever the number of sounds.
//
//   CheckLargeScript   200,000 definitions in one script, every third with a
//                      clips block, over 20 clip files
//   CheckMissingClips  2,000 definitions whose clips are all missing (each
//                      once cost an open and a close of the audio device)
//
// check runs as the built program (its output to /dev/null); the load runs
// in this process with the audio device kept open, as a game's voices keep it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "HostSimulator.h"
#include "audio/Device.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "support/AudioFiles.h"

namespace {

using hxbench::Clock;
using hxbench::SecondsSince;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A game directory with one generated main script; false when its clips
// could not be made.
bool MakeGame(const std::string& dir, int definitions, bool clipsExist) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/scripts");
    constexpr int kClipFiles = 20;
    std::vector<std::string> clips;
    for (int i = 0; i < kClipFiles; ++i) {
        clips.push_back("bench/c" + std::to_string(i) + ".wav");
        const std::string path = dir + "/sound/" + clips.back();
        hxtest::Tone tone;
        tone.rate = 22050;
        tone.seconds = 0.02;
        tone.frequency = 300.0 + 20.0 * i;
        if (clipsExist && !fs::exists(path) && !hxtest::MakeTone(path, tone)) return false;
    }
    std::string text = "\"sounds\"\n{\n\t\"attenuations\"\n\t{\n\t\t\"ATTN_NORM\" \"0.8\"\n\t\t\"ATTN_IDLE\" \"2\"\n\t}\n";
    text += "\t\"SoundDefs\"\n\t{\n";
    for (int i = 0; i < definitions; ++i) {
        const std::string clip = clipsExist ? clips[static_cast<std::size_t>(i % kClipFiles)]
                                            : "missing/m" + std::to_string(i) + ".wav";
        text += "\t\t" + Quote("sound." + std::to_string(i)) + "\n\t\t{\n";
        text += "\t\t\t\"attn\" " + Quote(i % 2 ? "ATTN_NORM" : "ATTN_IDLE") + "\n\t\t\t\"vol\" \"0.8\"\n";
        if (i % 3 == 0)
            text += "\t\t\t\"clips\" { \"1\" " + Quote(clip) + " \"2\" " +
                    Quote(clipsExist ? clips[static_cast<std::size_t>((i + 7) % kClipFiles)] : clip) + " }\n";
        else
            text += "\t\t\t\"clip\" " + Quote(clip) + "\n";
        if (i % 10 == 0) text += "\t\t\t\"blend\" " + Quote("sound." + std::to_string(i + 1)) + "\n";
        text += "\t\t}\n";
    }
    text += "\t}\n}\n";
    std::ofstream(dir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc) << text;
    return true;
}

// hxhost check on dir, its output thrown away; the wall time, or -1.
double RunCheck(const std::string& dir) {
    const Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(HX_BENCH_HXHOST, HX_BENCH_HXHOST, "check", "--game", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // check exits 1 when it found errors (the missing clips): both are runs.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    return SecondsSince(start);
}

// The library's client load of the same game in this process: a fresh
// client and an empty clip cache, as check has.
double ClientLoad(const std::string& dir) {
    auto& host = hxsim::HostSimulator::Get();
    static hx::KeyValuesRuntime keyValues;
    hx::g_SoundBufferCache.Construct();
    host.SetGameDirectory(dir);
    hx::CHXShared shared;
    shared.ConnectConsole(host.ConsoleTable());
    shared.ConnectClientEngine(host.ClientTable());
    hx::fs::LoadFileSystem();
    auto client = std::make_unique<hx::CSoundSystemClient>();
    const Clock::time_point start = Clock::now();
    client->LoadScripts(false);
    const double seconds = SecondsSince(start);
    client.reset();
    host.ClearPrints();
    return seconds;
}

void CheckAgainstLoad(benchmark::State& state, const char* name, int definitions, bool clipsExist, int runs) {
    // Left to the end of the process, as the other sound benchmarks leave theirs.
    static hx::audio::DeviceHold* keepDeviceOpen = new hx::audio::DeviceHold;
    (void)keepDeviceOpen;
    const std::string dir = std::string(HX_BENCH_SCRATCH_DIR) + "/" + name;
    if (!MakeGame(dir, definitions, clipsExist) ||
        !hxsim::HostSimulator::Get().LoadFileSystemModule(HX_BENCH_FILESYSTEM_PATH)) {
        state.SkipWithError("could not build the benchmark's game directory");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        const hxbench::PairedTimes best = hxbench::BestOfAlternating(
            runs, [&] { failed = failed || RunCheck(dir) < 0; }, [&] { ClientLoad(dir); });
        state.SetIterationTime(best.ours);
        hxbench::ReportRatio(state, "vs_load", hxbench::RatioOf::Time, "check", best.ours, "load", best.baseline);
    }
    if (failed) state.SkipWithError("hxhost check failed");
    state.counters["sounds"] = definitions;
}

void CheckLargeScript(benchmark::State& state) { CheckAgainstLoad(state, "check-large", 200000, true, 1); }
BENCHMARK(CheckLargeScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void CheckMissingClips(benchmark::State& state) { CheckAgainstLoad(state, "check-missing", 2000, false, 3); }
BENCHMARK(CheckMissingClips)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
