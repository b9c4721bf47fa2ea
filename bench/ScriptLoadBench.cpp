// What a game waits for when it loads its sound scripts: LoadScripts(true)
// from the call to its return (the file read through the host file system,
// the parse, the numbering and the release of the tree), on the generated
// script of SoundScriptCorpus.h, against RapidJSON's DOM parse and
// destruction of the same content as JSON, in the same benchmark.
//
//   ServerLoadScriptsVsRapidJson   the server's forced reload
//   ClientLoadScriptsVsRapidJson   the client's forced reload, which parses
//                                  every definition; its clip files are
//                                  already cached, and tiny, so what is left
//                                  of clip loading is one cached clip record
//                                  per reference
//   ClientLoadScriptsWithoutClipsVsRapidJson  the same definitions without
//                                  their clips (each then holds the cached
//                                  default clip), against the same content
//                                  as JSON
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <SFML/Audio/SoundBuffer.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "BenchSoundGame.h"
#include "FreshStringTable.h"
#include "HostSimulator.h"
#include "SoundScriptCorpus.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/core/SoundDefinition.h"
#include "sound/server/SoundSystem.h"
#include "support/AudioFiles.h"

namespace {

constexpr int kRuns = 9;

struct LoadBench : hxbench::BenchSoundGame {
    std::string withoutClipsDir;  // the same game, its definitions without clips

    LoadBench() { freshStringTable = true; }
};

bool Build(LoadBench& b) {
    namespace fs = std::filesystem;
    const hxbench::SoundScriptCorpus& corpus = hxbench::TheSoundScriptCorpus();
    b.gameDir = std::string(HX_BENCH_SCRATCH_DIR) + "/script-load";
    fs::create_directories(b.gameDir + "/scripts");
    std::ofstream(b.gameDir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc) << corpus.script;
    hxtest::Tone tone;
    tone.rate = 8000;
    tone.seconds = 0.01;
    for (const std::string& name : corpus.clipNames) {
        std::string path = b.gameDir + "/sound/" + name;
        if (!fs::exists(path) && !hxtest::MakeTone(path, tone)) return false;
    }
    const hxbench::SoundScriptCorpus& withoutClips = hxbench::TheSoundScriptCorpusWithoutClips();
    b.withoutClipsDir = std::string(HX_BENCH_SCRATCH_DIR) + "/script-load-without-clips";
    fs::create_directories(b.withoutClipsDir + "/scripts");
    std::ofstream(b.withoutClipsDir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc)
        << withoutClips.script;
    std::string defaultClip = b.withoutClipsDir + "/sound/" + hx::kDefaultClip;
    if (!fs::exists(defaultClip) && !hxtest::MakeTone(defaultClip, tone)) return false;
    return b.Start(HX_BENCH_FILESYSTEM_PATH);
}

LoadBench* Bench(benchmark::State& state) {
    // Left to the end of the process on purpose: its audio objects must not
    // outlive the audio library's own teardown at exit.
    static LoadBench* bench = new LoadBench;
    static bool built = Build(*bench);
    if (!built) {
        state.SkipWithError("could not build the benchmark's game directory");
        return nullptr;
    }
    bench->Prepare();
    return bench;
}

void ParseRapidJsonOf(const std::string& json) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseCommentsFlag>(json.data(), json.size());
    if (document.HasParseError()) std::abort();
    benchmark::DoNotOptimize(document);
}
void ParseRapidJson() { ParseRapidJsonOf(hxbench::TheSoundScriptCorpus().json); }

bool LoadedEverything(benchmark::State& state, ISoundSystem& sound) {
    auto& host = hxsim::HostSimulator::Get();
    if (!host.Prints().empty()) {
        state.SkipWithError(host.Prints().front().c_str());
        return false;
    }
    if (sound.GetSoundIndex("weapons.fire.19999") == SOUND_INDEX_INVALID &&
        sound.GetSoundIndex("physics.impact.0") == SOUND_INDEX_INVALID) {
        state.SkipWithError("nothing was numbered");
        return false;
    }
    return true;
}

void ServerLoadScriptsVsRapidJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    ISoundSystem& server = *b->server;
    hxbench::PairedTimes best;
    for (auto _ : state)
        best = hxbench::BestOfAlternating(kRuns, [&] { server.LoadScripts(true); }, ParseRapidJson);
    if (!LoadedEverything(state, server)) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", best.ours,
                         "rapidjson", best.baseline);
}
BENCHMARK(ServerLoadScriptsVsRapidJson)->Unit(benchmark::kMillisecond)->Iterations(1);

void ClientLoadScriptsVsRapidJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    ISoundSystem& client = *b->client;
    client.LoadScripts(true);  // decodes the clip files once
    hxbench::PairedTimes best;
    for (auto _ : state)
        best = hxbench::BestOfAlternating(kRuns, [&] { client.LoadScripts(true); }, ParseRapidJson);
    if (!LoadedEverything(state, client)) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", best.ours,
                         "rapidjson", best.baseline);
}
BENCHMARK(ClientLoadScriptsVsRapidJson)->Unit(benchmark::kMillisecond)->Iterations(1);

void ClientLoadScriptsWithoutClipsVsRapidJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    hxsim::HostSimulator::Get().SetGameDirectory(b->withoutClipsDir);
    ISoundSystem& client = *b->client;
    client.LoadScripts(true);  // decodes the default clip once
    hxbench::PairedTimes best;
    const std::string& json = hxbench::TheSoundScriptCorpusWithoutClips().json;
    for (auto _ : state)
        best = hxbench::BestOfAlternating(
            kRuns, [&] { client.LoadScripts(true); }, [&] { ParseRapidJsonOf(json); });
    bool loaded = LoadedEverything(state, client);
    hxsim::HostSimulator::Get().SetGameDirectory(b->gameDir);
    if (!loaded) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", best.ours,
                         "rapidjson", best.baseline);
}
BENCHMARK(ClientLoadScriptsWithoutClipsVsRapidJson)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
