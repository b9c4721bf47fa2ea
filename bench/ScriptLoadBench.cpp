// What a game waits for when it loads its sound scripts: LoadScripts(true)
// from the call to its return (the file read through the host file system,
// the parse, the numbering and the release of the tree), on each shape of the
// generated script of SoundScriptCorpus.h, against the DOM parses of the same
// content as JSON by RapidJSON (with the script's comments, which it allows)
// and simdjson (without them: it refuses comments; its parser is reused, as
// its users do), in the same benchmark. The argument is the shape.
//
//   ServerLoadScriptsVsJson   the server's forced reload
//   ClientLoadScriptsVsRapidJson   the client's forced reload, which parses
//                                  every definition; its clip files are
//                                  already cached, and tiny, so what is left
//                                  of clip loading is one cached clip record
//                                  per reference
//   ClientLoadScriptsWithoutClipsVsRapidJson  the same definitions without
//                                  their clips (each then holds the cached
//                                  default clip), against the same content
//                                  as JSON
//   ScriptLoadLowestRatios    the lowest of each ratio over the shapes
//                             measured before it in this run
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <SFML/Audio/SoundBuffer.hpp>

#include <algorithm>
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

struct ShapeGame {
    std::string dir;               // the game, clips and all
    std::string withoutClipsDir;   // the same game, its definitions without clips
};

struct LoadBench : hxbench::BenchSoundGame {
    ShapeGame games[hxbench::kCorpusShapeCount];

    LoadBench() { freshStringTable = true; }
};

bool WriteGame(const std::string& dir, const std::string& script, const std::vector<std::string>& clipNames) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/scripts");
    std::ofstream(dir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc) << script;
    hxtest::Tone tone;
    tone.rate = 8000;
    tone.seconds = 0.01;
    for (const std::string& name : clipNames) {
        std::string path = dir + "/sound/" + name;
        if (!fs::exists(path) && !hxtest::MakeTone(path, tone)) return false;
    }
    return true;
}

bool Build(LoadBench& b) {
    for (int shape = 0; shape < hxbench::kCorpusShapeCount; ++shape) {
        const std::string base =
            std::string(HX_BENCH_SCRATCH_DIR) + "/script-load-" + hxbench::kCorpusShapes[shape].name;
        ShapeGame& game = b.games[shape];
        game.dir = base;
        game.withoutClipsDir = base + "-without-clips";
        const hxbench::SoundScriptCorpus& corpus = hxbench::TheSoundScriptCorpus(shape);
        if (!WriteGame(game.dir, corpus.script, corpus.clipNames)) return false;
        if (!WriteGame(game.withoutClipsDir, hxbench::TheSoundScriptCorpusWithoutClips(shape).script,
                       {hx::kDefaultClip}))
            return false;
    }
    b.gameDir = b.games[0].dir;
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

void ParseRapidJson(const std::string& json) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseCommentsFlag>(json.data(), json.size());
    if (document.HasParseError()) std::abort();
    benchmark::DoNotOptimize(document);
}

void ParseSimdJson(simdjson::dom::parser& parser, const simdjson::padded_string& json) {
    simdjson::dom::element document;
    if (parser.parse(json).get(document) != simdjson::SUCCESS) std::abort();
    benchmark::DoNotOptimize(document);
}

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

// The ratios of the shapes measured so far, for ScriptLoadLowestRatios; 0
// where not measured.
enum Ratio { kServerVsRapidJson, kServerVsSimdJson, kClientVsRapidJson, kClientWithoutClipsVsRapidJson, kRatios };
const char* const kRatioNames[kRatios] = {"server_vs_rapidjson", "server_vs_simdjson", "client_vs_rapidjson",
                                          "client_without_clips_vs_rapidjson"};
double g_shapeRatios[hxbench::kCorpusShapeCount][kRatios] = {};

int ShapeOf(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    state.SetLabel(hxbench::kCorpusShapes[shape].name);
    return shape;
}

void ServerLoadScriptsVsJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    const int shape = ShapeOf(state);
    hxsim::HostSimulator::Get().SetGameDirectory(b->games[shape].dir);
    ISoundSystem& server = *b->server;
    const hxbench::SoundScriptCorpus& corpus = hxbench::TheSoundScriptCorpus(shape);
    simdjson::dom::parser parser;
    const simdjson::padded_string strict(corpus.strictJson);
    double ours = 1e30, rapid = 1e30, simd = 1e30;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            ours = std::min(ours, hxbench::TimeOnce([&] { server.LoadScripts(true); }));
            rapid = std::min(rapid, hxbench::TimeOnce([&] { ParseRapidJson(corpus.json); }));
            simd = std::min(simd, hxbench::TimeOnce([&] { ParseSimdJson(parser, strict); }));
        }
    }
    if (!LoadedEverything(state, server)) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", ours, "rapidjson", rapid);
    hxbench::ReportRatio(state, "speed_vs_simdjson", hxbench::RatioOf::Speed, "load", ours, "simdjson", simd);
    g_shapeRatios[shape][kServerVsRapidJson] = state.counters["speed_vs_rapidjson"];
    g_shapeRatios[shape][kServerVsSimdJson] = state.counters["speed_vs_simdjson"];
}
BENCHMARK(ServerLoadScriptsVsJson)
    ->DenseRange(0, hxbench::kCorpusShapeCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void ClientLoadScriptsVsRapidJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    const int shape = ShapeOf(state);
    hxsim::HostSimulator::Get().SetGameDirectory(b->games[shape].dir);
    ISoundSystem& client = *b->client;
    client.LoadScripts(true);  // decodes the clip files once
    const std::string& json = hxbench::TheSoundScriptCorpus(shape).json;
    hxbench::PairedTimes best;
    for (auto _ : state)
        best = hxbench::BestOfAlternating(
            kRuns, [&] { client.LoadScripts(true); }, [&] { ParseRapidJson(json); });
    if (!LoadedEverything(state, client)) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", best.ours,
                         "rapidjson", best.baseline);
    g_shapeRatios[shape][kClientVsRapidJson] = state.counters["speed_vs_rapidjson"];
}
BENCHMARK(ClientLoadScriptsVsRapidJson)
    ->DenseRange(0, hxbench::kCorpusShapeCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void ClientLoadScriptsWithoutClipsVsRapidJson(benchmark::State& state) {
    LoadBench* b = Bench(state);
    if (!b) return;
    const int shape = ShapeOf(state);
    hxsim::HostSimulator::Get().SetGameDirectory(b->games[shape].withoutClipsDir);
    ISoundSystem& client = *b->client;
    client.LoadScripts(true);  // decodes the default clip once
    hxbench::PairedTimes best;
    const std::string& json = hxbench::TheSoundScriptCorpusWithoutClips(shape).json;
    for (auto _ : state)
        best = hxbench::BestOfAlternating(
            kRuns, [&] { client.LoadScripts(true); }, [&] { ParseRapidJson(json); });
    if (!LoadedEverything(state, client)) return;
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "load", best.ours,
                         "rapidjson", best.baseline);
    g_shapeRatios[shape][kClientWithoutClipsVsRapidJson] = state.counters["speed_vs_rapidjson"];
}
BENCHMARK(ClientLoadScriptsWithoutClipsVsRapidJson)
    ->DenseRange(0, hxbench::kCorpusShapeCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void ScriptLoadLowestRatios(benchmark::State& state) {
    double lowest[kRatios];
    int shapes[kRatios] = {};
    for (auto _ : state) {
        for (int r = 0; r < kRatios; ++r) {
            lowest[r] = 1e30;
            for (const auto& ratios : g_shapeRatios) {
                if (ratios[r] <= 0) continue;
                lowest[r] = std::min(lowest[r], ratios[r]);
                ++shapes[r];
            }
        }
    }
    for (int r = 0; r < kRatios; ++r) {
        if (shapes[r] == 0) continue;
        state.counters[kRatioNames[r]] = lowest[r];
        state.counters[std::string(kRatioNames[r]) + "_shapes"] = shapes[r];
    }
    if (state.counters.empty()) state.SkipWithError("no shape was measured before it");
}
BENCHMARK(ScriptLoadLowestRatios)->Iterations(1);

}  // namespace
