// Sound script loading and name lookups on a generated game: 10,000
// definitions naming 200 distinct clip files (WAV, FLAC and Ogg Vorbis).
//
//   ServerLoadScripts      a forced reload of the server's name table
//   ClientLoadScriptsCold  the client's first load in a fresh module (empty
//                          clip cache), against its floor measured in the
//                          same iteration: the audio library's own load of
//                          each of the 200 files, one after the other, into
//                          one buffer each ("vs_floor"; clips of a file share
//                          its buffer, so no copy per reference is needed).
//                          "vs_floor_with_copies" adds one buffer copy per
//                          clip reference to that floor, as every clip once
//                          held its own.
//   ClientLoadScriptsWarm  a forced reload with every file cached, against
//                          the least such a reload must do, in the same run:
//                          the server's forced reload of the same scripts
//                          (read, parse, number, release) plus, per clip
//                          reference, its full path, the cache lookup and a
//                          clip record sharing the cached buffer ("vs_floor")
//   ClientClipMemory       8,000 definitions naming one 35 KB clip: the heap
//                          the loaded definitions take, per definition,
//                          beside what one buffer copy per reference took
//   Server/ClientGetSoundIndex  one pass over all names in shuffled order,
//                          against std::unordered_map::find of the same names
//                          in the same iteration ("vs_map")
#include <benchmark/benchmark.h>

#include <SFML/Audio/SoundBuffer.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "BenchRatio.h"
#include "BenchSoundGame.h"
#include "HostSimulator.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValuesSystem.h"
#include "audio/SampleBuffer.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/ClipDecodeAhead.h"
#include "sound/core/LoadClip.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/server/SoundSystem.h"
#include "support/AudioFiles.h"

namespace {

constexpr int kDefinitions = 10000;
constexpr int kClipFiles = 200;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct SoundBench : hxbench::BenchSoundGame {
    std::vector<std::string> clipNames;   // the 200 files as the script names them
    std::vector<std::string> clipPaths;   // their full paths
    std::vector<int> clipReferences;      // file of every clip reference, in load order
    std::vector<std::string> definitionNames;  // in script order
    std::vector<std::string> lookupNames;      // the same, shuffled

    void FreshClient() {
        client.reset();
        hx::g_SoundBufferCache.Construct();  // empty: every file decodes again
        client = std::make_unique<hx::CSoundSystemClient>();
    }
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

bool Build(SoundBench& b) {
    namespace fs = std::filesystem;
    b.gameDir = std::string(HX_BENCH_SCRATCH_DIR) + "/sound-scripts";
    fs::create_directories(b.gameDir + "/scripts");
    std::mt19937 random(20261218);

    // Clip files: short effects of 0.05 to 0.15 s, a quarter of them stereo.
    std::vector<std::string>& clipNames = b.clipNames;
    const char* extensions[] = {".wav", ".flac", ".ogg"};
    for (int i = 0; i < kClipFiles; ++i) {
        hxtest::Tone tone;
        tone.format = i % 5 == 3 ? hxtest::AudioFormat::Flac
                      : i % 5 == 4 ? hxtest::AudioFormat::Ogg
                                   : hxtest::AudioFormat::Wav;
        tone.channels = i % 4 == 0 ? 2 : 1;
        tone.rate = 22050;
        tone.seconds = 0.05 + 0.1 * (i % 11) / 10.0;
        tone.frequency = 200.0 + 7.0 * i;
        char name[64];
        std::snprintf(name, sizeof name, "bench/group%02d/clip_%03d%s", i % 10, i,
                      extensions[static_cast<int>(tone.format)]);
        clipNames.push_back(name);
        std::string path = b.gameDir + "/sound/" + name;
        b.clipPaths.push_back(path);
        if (!fs::exists(path) && !hxtest::MakeTone(path, tone)) return false;
    }

    // The script, with the keys real scripts use.
    const char* attenuations[] = {"ATTN_NONE", "ATTN_NORM", "ATTN_IDLE", "ATTN_STATIC"};
    const char* channels[] = {"CHAN_AUTO", "CHAN_WEAPON", "CHAN_VOICE", "CHAN_ITEM", "CHAN_BODY"};
    std::string text = "\"sounds\"\n{\n\t\"attenuations\"\n\t{\n";
    text += "\t\t\"ATTN_NONE\" \"0\"\n\t\t\"ATTN_NORM\" \"0.8\"\n\t\t\"ATTN_IDLE\" \"2\"\n"
            "\t\t\"ATTN_STATIC\" \"1.25\"\n\t}\n\t\"SoundDefs\"\n\t{\n";
    auto clip = [&]() {
        int file = static_cast<int>(random() % kClipFiles);
        b.clipReferences.push_back(file);
        return Quote(clipNames[static_cast<std::size_t>(file)]);
    };
    for (int i = 0; i < kDefinitions; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/%s_%05d", i % 3 ? "weapons" : "ambient",
                      i % 2 ? "Fire" : "impact", i);
        b.lookupNames.push_back(name);
        text += "\t\t// definition " + std::to_string(i) + "\n\t\t" + Quote(name) + "\n\t\t{\n";
        text += "\t\t\t\"channel\" " + Quote(channels[random() % 5]) + "\n";
        if (random() % 4)
            text += "\t\t\t\"attn\" " + Quote(attenuations[random() % 4]) + "\n";
        else
            text += "\t\t\t\"attn\" \"0.6\"\n";
        text += "\t\t\t\"vol\" \"0.85\"\n";
        if (random() % 2) text += "\t\t\t\"pitch_min\" \"0.95\"\n\t\t\t\"pitch_max\" \"1.05\"\n";
        if (random() % 8 == 0) text += "\t\t\t\"playlooped\" \"1\"\n\t\t\t\"maxDistance\" \"1200\"\n";
        unsigned shape = random() % 20;
        if (shape < 14) {
            text += "\t\t\t\"clip\" " + clip() + "\n";
        } else {
            int count = 2 + static_cast<int>(shape % 2);
            text += "\t\t\t\"clips\"\n\t\t\t{\n";
            for (int k = 0; k < count; ++k)
                text += "\t\t\t\t\"" + std::to_string(k + 1) + "\" " + clip() + "\n";
            text += "\t\t\t}\n";
        }
        if (shape == 19) text += "\t\t\t\"clip_far\" " + clip() + "\n";
        text += "\t\t}\n";
    }
    text += "\t}\n}\n";
    std::ofstream(b.gameDir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc) << text;

    b.definitionNames = b.lookupNames;
    std::shuffle(b.lookupNames.begin(), b.lookupNames.end(), random);

    return b.Start(HX_BENCH_FILESYSTEM_PATH);
}

SoundBench* Bench(benchmark::State& state) {
    // Left to the end of the process on purpose: its audio objects must not
    // outlive the audio library's own teardown at exit.
    static SoundBench* bench = new SoundBench;
    static bool built = Build(*bench);
    if (!built) {
        state.SkipWithError("could not build the benchmark's game directory");
        return nullptr;
    }
    bench->Prepare();
    return bench;
}

void ServerLoadScripts(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    ISoundSystem* server = b->server.get();
    for (auto _ : state) server->LoadScripts(true);
    if (server->GetSoundIndex(b->lookupNames[0].c_str()) == SOUND_INDEX_INVALID)
        state.SkipWithError("server numbered nothing");
    state.counters["definitions/s"] =
        benchmark::Counter(kDefinitions, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ServerLoadScripts)->Unit(benchmark::kMillisecond);

struct FloorTimes {
    double decode = 0, withCopies = 0;
};

// The audio library's own load of every file once, then one copy per clip
// reference (what every clip once held).
FloorTimes ClientLoadFloor(const SoundBench& b) {
    std::vector<sf::SoundBuffer> decoded(b.clipPaths.size());
    std::vector<sf::SoundBuffer> copies;
    copies.reserve(b.clipReferences.size());
    Clock::time_point start = Clock::now();
    FloorTimes times;
    for (std::size_t i = 0; i < b.clipPaths.size(); ++i) decoded[i].loadFromFile(b.clipPaths[i]);
    times.decode = Seconds(start);
    for (int file : b.clipReferences) copies.emplace_back(decoded[static_cast<std::size_t>(file)]);
    times.withCopies = Seconds(start);
    benchmark::DoNotOptimize(copies.data());
    return times;
}

void ClientLoadScriptsCold(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    // The audio library grows its buffer tables once, on the first 15,000
    // buffers of the process; pay that up front.
    b->client.reset();
    ClientLoadFloor(*b);
    double ours = 0, floor = 0, withCopies = 0;
    for (auto _ : state) {
        b->FreshClient();
        Clock::time_point start = Clock::now();
        b->client->LoadScripts(false);
        double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        b->client.reset();  // frees the clips before the floor makes its own
        FloorTimes times = ClientLoadFloor(*b);
        floor += times.decode;
        withCopies += times.withCopies;
        b->client = std::make_unique<hx::CSoundSystemClient>();
    }
    if (!hxsim::HostSimulator::Get().Prints().empty())
        state.SkipWithError(hxsim::HostSimulator::Get().Prints().front().c_str());
    const auto runs = static_cast<double>(state.iterations());
    hxbench::ReportRatio(state, "vs_floor", hxbench::RatioOf::Time, "load", ours / runs, "floor",
                         floor / runs);
    hxbench::ReportRatio(state, "vs_floor_with_copies", hxbench::RatioOf::Time, "load",
                         ours / runs, "floor_with_copies", withCopies / runs);
    state.counters["clip_refs"] = static_cast<double>(b->clipReferences.size());
    state.counters["decode_threads"] = hx::DecodeThreadsForThisMachine();
}
BENCHMARK(ClientLoadScriptsCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The server's reload of the same scripts, then one clip record per reference
// sharing the cached buffer, found as a load finds it; the records are then
// destroyed, as a reload destroys the previous ones.
// Returns the time of the clip records alone.
double WarmReloadFloor(SoundBench& b) {
    b.server->LoadScripts(true);
    Clock::time_point start = Clock::now();
    const hx::SoundBufferCache& cache = hx::g_SoundBufferCache.Get();
    std::vector<std::unique_ptr<hx::SoundClip>> clips;
    clips.reserve(b.clipReferences.size());
    for (int file : b.clipReferences) {
        const std::string& name = b.clipNames[static_cast<std::size_t>(file)];
        char path[hx::kClipPathSize];
        const hx::audio::SampleBuffer* cached =
            cache.Find(hx::FormatClipPath(path, b.gameDir.c_str(), name.c_str()));
        if (cached) clips.push_back(std::make_unique<hx::SoundClip>(hx::SoundClip{*cached, name}));
    }
    benchmark::DoNotOptimize(clips.data());
    clips.clear();
    return Seconds(start);
}

void ClientLoadScriptsWarm(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    b->client->LoadScripts(true);
    hxbench::PairedTimes best;
    double clipRecords = 1e30;
    for (auto _ : state) {
        best = hxbench::BestOfAlternating(
            3, [&] { b->client->LoadScripts(true); },
            [&] { clipRecords = std::min(clipRecords, WarmReloadFloor(*b)); });
        state.SetIterationTime(best.ours);
    }
    state.counters["floor_clip_records_ms"] = 1e3 * clipRecords;
    if (!hxsim::HostSimulator::Get().Prints().empty())
        state.SkipWithError(hxsim::HostSimulator::Get().Prints().front().c_str());
    hxbench::ReportRatio(state, "vs_floor", hxbench::RatioOf::Time, "reload", best.ours, "floor",
                         best.baseline);
}
BENCHMARK(ClientLoadScriptsWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

#if defined(__GLIBC__)
std::size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ClientClipMemory(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    constexpr int kReferences = 8000;
    constexpr int kCopies = 500;  // enough to measure a copy; 8,000 took about 600 MB
    namespace fs = std::filesystem;
    const std::string dir = std::string(HX_BENCH_SCRATCH_DIR) + "/clip-memory";
    fs::create_directories(dir + "/scripts");
    hxtest::Tone tone;
    tone.seconds = 0.8;  // 35 KB of 16-bit mono at 22,050 Hz
    if (!fs::exists(dir + "/sound/one.wav") && !hxtest::MakeTone(dir + "/sound/one.wav", tone)) {
        state.SkipWithError("could not make the clip");
        return;
    }
    std::string text = "\"sounds\" { \"attenuations\" { } \"SoundDefs\" {\n";
    for (int i = 0; i < kReferences; ++i)
        text += "\"sound_" + std::to_string(i) + "\" { \"clip\" \"one.wav\" }\n";
    text += "} }\n";
    std::ofstream(dir + "/scripts/sounds.txt", std::ios::binary | std::ios::trunc) << text;
    hxsim::HostSimulator::Get().SetGameDirectory(dir);

    double perDefinition = 0, perCopy = 0, fileBytes = 0;
    for (auto _ : state) {
        auto client = std::make_unique<hx::CSoundSystemClient>();
        client->LoadScripts(true);  // the file decoded and cached
        client = std::make_unique<hx::CSoundSystemClient>();
        std::size_t before = HeapInUse();
        client->LoadScripts(true);
        perDefinition = static_cast<double>(HeapInUse() - before) / kReferences;

        const hx::audio::SampleBuffer& decoded = client->Definitions().begin()->second->clip->buffer;
        fileBytes = static_cast<double>(decoded.SampleCount() * sizeof(std::int16_t));
        std::vector<hx::audio::SampleBuffer> copies(kCopies);
        const std::vector<std::int16_t> samples = decoded.Samples();
        before = HeapInUse();
        for (auto& copy : copies) copy.LoadFromSamples(samples.data(), samples.size(), decoded.ChannelCount(),
                                                       decoded.SampleRate());
        perCopy = static_cast<double>(HeapInUse() - before) / kCopies;
    }
    hxsim::HostSimulator::Get().SetGameDirectory(b->gameDir);
    state.counters["clip_file_KB"] = fileBytes / 1024.0;
    state.counters["bytes_per_definition"] = perDefinition;
    state.counters["definitions_MB"] = perDefinition * kReferences / (1024.0 * 1024.0);
    state.counters["copy_bytes_per_reference"] = perCopy;
    state.counters["copies_MB"] = perCopy * kReferences / (1024.0 * 1024.0);
}
BENCHMARK(ClientClipMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// One pass of each per iteration, alternating, so both see the same machine.
void LookupAgainstMap(benchmark::State& state, ISoundSystem* sound, const SoundBench& b) {
    // Filled in script order, as the sound systems fill their tables.
    std::unordered_map<std::string, SoundIndex> map;
    for (std::size_t i = 0; i < b.definitionNames.size(); ++i)
        map.emplace(b.definitionNames[i], static_cast<SoundIndex>(i));
    double ours = 0, baseline = 0;
    SoundIndex sink = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (const std::string& name : b.lookupNames) sink += sound->GetSoundIndex(name.c_str());
        double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        start = Clock::now();
        for (const std::string& name : b.lookupNames) sink += map.find(name)->second;
        baseline += Seconds(start);
    }
    benchmark::DoNotOptimize(sink);
    const auto runs = static_cast<double>(state.iterations());
    const double lookups = runs * static_cast<double>(b.lookupNames.size());
    state.counters["ns/lookup"] = 1e9 * ours / lookups;
    state.counters["map_ns/lookup"] = 1e9 * baseline / lookups;
    hxbench::ReportRatio(state, "vs_map", hxbench::RatioOf::Time, "pass", ours / runs, "map_pass",
                         baseline / runs);
}

void ServerGetSoundIndex(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    b->server->LoadScripts(true);
    LookupAgainstMap(state, b->server.get(), *b);
}
BENCHMARK(ServerGetSoundIndex)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ClientGetSoundIndex(benchmark::State& state) {
    SoundBench* b = Bench(state);
    if (!b) return;
    if (b->client->Definitions().empty()) b->client->LoadScripts(true);
    LookupAgainstMap(state, b->client.get(), *b);
}
BENCHMARK(ClientGetSoundIndex)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
