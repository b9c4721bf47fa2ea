// The client sound system's own work per play and per frame, against floors
// of the audio library's own calls measured in the same run:
// - PlaySoundByIndex of a near mono sound, against what its voice search and
//   configuration need of the audio library: one status query, the buffer,
//   volume, pitch (drawn from the host), loop, relative flag, attenuation,
//   minimum distance, position and play, on an sf::Sound directly;
// - Update with 240 attached voices, against 240 direct position and volume
//   changes;
// - plays that leave their voices playing, as a game's do, against the same
//   calls and the status query of the voice each search passes;
// - a play when every voice plays (the search finds none), and one whose
//   search passes 239 playing voices to the one stopped before it.
// The ...VsFloor benchmarks run both sides in turn and report each side's
// time and the time ratio (ours over the floor). The plays' comparisons run
// twice: busy:0 on the machine as it is, busy:1 with one spinning process
// per core for the duration (BusyCores.h), where a call that waits for
// OpenAL's mixer thread loses most. All run on OpenAL Soft's null driver
// (make bench sets it), through a client object connected to the host
// simulator's tables.
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AudioDriverChoice.h"
#include "BenchRatio.h"
#include "BusyCores.h"
#include "HostSimulator.h"
#include "audio/Device.h"
#include "hostlink/HostTables.h"
#include "sound/client/ClientLimits.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/SoundSystemClient.h"
#include "support/AudioFiles.h"
#include "support/ToneClip.h"

namespace {

hxtest::Tone MonoTone(float seconds) {
    hxtest::Tone tone;
    tone.seconds = seconds;
    tone.frequency = 350.0;
    tone.amplitude = 0.25;
    return tone;
}

std::vector<std::int16_t> MonoSamples(float seconds) { return hxtest::ToneSamples(MonoTone(seconds)); }

std::unique_ptr<hx::SoundClip> MonoClip(float seconds) { return hxtest::ToneClip("bench.wav", MonoTone(seconds)); }

// The floors call the audio library itself, with a buffer of its own.
std::unique_ptr<sf::SoundBuffer> LibraryBuffer(float seconds) {
    std::vector<std::int16_t> samples = MonoSamples(seconds);
    auto buffer = std::make_unique<sf::SoundBuffer>();
    buffer->loadFromSamples(samples.data(), samples.size(), 1, 22050);
    return buffer;
}

// A client connected to the simulator, its pool built, one near mono sound
// under index 0.
struct ClientBench {
    ClientBench() {
        hxtool::DefaultToNullAudioDriver();
        host.Reset();
        hx::host::CopyTable(hx::host::ConsoleInterface, host.ConsoleTable(), hx::host::kConsoleEntries);
        hx::host::CopyTable(hx::host::ClientEngineFunctions, host.ClientTable(), hx::host::kClientEntries);
        client = std::make_unique<hx::CSoundSystemClient>();
        client->HUD_Init();
        auto definition = std::make_unique<hx::SoundDefinition>();
        definition->name = "bench";
        definition->attn = 0.8f;
        definition->maxDistance = 1000.0f;  // the far test runs
        definition->pitch_min = 0.9f;
        definition->pitch_max = 1.1f;
        definition->clip = MonoClip(4.0f);
        client->StoreDefinition(0, std::move(definition));
        client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
    ~ClientBench() {
        client.reset();
        hx::client::DestroyMusicPlayers();
    }
    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
    std::unique_ptr<hx::CSoundSystemClient> client;
};

// Each side's best time per run (in the unit its name gives, from seconds
// scaled by 1e9 for "_ns" and 1e6 for "_us") and the ratio of the two times,
// ours over the floor: at or below 1 is at or below the floor.
void ReportPerRun(benchmark::State& state, const std::string& oursName, double ours,
                  const std::string& floorName, double floor) {
    double scale = oursName.ends_with("_ns") ? 1e9 : 1e6;
    state.counters[oursName] = scale * ours;
    state.counters[floorName] = scale * floor;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}

// One play by the client, its voice stopped again for the next.
void PlayOnce(ClientBench& bench) {
    hx::VoicePool& pool = bench.client->Voices();
    bench.client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
    pool.At(pool.Cursor()).Stop();
}

// The same voice settings and play on the audio library directly, stopped
// again in the same way.

// What the library's near mono play asks of the audio library, as the floors
// ask it directly.
void StartLikeANearMonoPlay(sf::Sound& voice, const sf::SoundBuffer& buffer, float pitch) {
    voice.setBuffer(buffer);
    voice.setVolume(100.0f);
    voice.setPitch(pitch);
    voice.setLoop(false);
    voice.setRelativeToListener(false);
    voice.setAttenuation(0.8f);
    voice.setMinDistance(0.2f);
    voice.setPosition(-3.81f, 0.381f, -1.905f);
    voice.play();
}

struct FloorVoice {
    std::unique_ptr<sf::SoundBuffer> buffer = LibraryBuffer(4.0f);
    sf::Sound voice;
    hx::host::RandomFloatInRangeFn random = hx::host::Entry<hx::host::kRandomFloatInRange>();

    void PlayOnce() {
        float pitch = random(0.9f, 1.1f);
        benchmark::DoNotOptimize(voice.getStatus());  // the voice search's one look
        StartLikeANearMonoPlay(voice, *buffer, pitch);
        voice.stop();
    }
};

void BM_PlaySoundByIndexNearMono(benchmark::State& state) {
    ClientBench bench;
    for (auto _ : state) {
        PlayOnce(bench);
        if (bench.host.RandomRequests().size() > 4096) bench.host.ClearRandomRequests();
    }
}
BENCHMARK(BM_PlaySoundByIndexNearMono);

void BM_PlaySoundByIndexNearMono_Floor(benchmark::State& state) {
    ClientBench bench;
    FloorVoice floor;
    for (auto _ : state) {
        floor.PlayOnce();
        if (bench.host.RandomRequests().size() > 4096) bench.host.ClearRandomRequests();
    }
}
BENCHMARK(BM_PlaySoundByIndexNearMono_Floor);

// The load a ...VsFloor benchmark of plays runs under: none, or every core
// kept busy by another process (busy:1).
std::unique_ptr<hxbench::BusyCores> LoadFor(benchmark::State& state) {
    auto busy = state.range(0) != 0 ? std::make_unique<hxbench::BusyCores>() : nullptr;
    state.counters["spinners"] = busy ? busy->Count() : 0;
    return busy;
}

// Batches of plays, the two sides taking turns; the best batch of each.
void BM_PlaySoundByIndexVsFloor(benchmark::State& state) {
    constexpr int kPlays = 2000;
    ClientBench bench;
    FloorVoice floor;
    std::unique_ptr<hxbench::BusyCores> busy = LoadFor(state);
    hxbench::PairedTimes best{1e30, 1e30};
    for (auto _ : state) {
        hxbench::PairedTimes t = hxbench::BestOfAlternating(
            1,
            [&] {
                for (int i = 0; i < kPlays; ++i) PlayOnce(bench);
            },
            [&] {
                for (int i = 0; i < kPlays; ++i) floor.PlayOnce();
            });
        best.ours = std::min(best.ours, t.ours);
        best.baseline = std::min(best.baseline, t.baseline);
        bench.host.ClearRandomRequests();
    }
    ReportPerRun(state, "play_ns", best.ours / kPlays, "floor_ns", best.baseline / kPlays);
}
BENCHMARK(BM_PlaySoundByIndexVsFloor)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of plays that leave their voices playing: 240 voices of the audio
// library played in turn, each play asking the status of the one before, as
// the client's search asks the voice the previous play took.
struct FloorRing {
    std::unique_ptr<sf::SoundBuffer> buffer = LibraryBuffer(4.0f);
    std::vector<std::unique_ptr<sf::Sound>> voices;
    hx::host::RandomFloatInRangeFn random = hx::host::Entry<hx::host::kRandomFloatInRange>();
    FloorRing() {
        for (int i = 0; i < hx::kVoiceCount; ++i) voices.push_back(std::make_unique<sf::Sound>());
    }
    void Play(int i) {
        float pitch = random(0.9f, 1.1f);
        if (i > 0) benchmark::DoNotOptimize(voices[static_cast<std::size_t>(i - 1)]->getStatus());
        sf::Sound& voice = *voices[static_cast<std::size_t>(i)];
        StartLikeANearMonoPlay(voice, *buffer, pitch);
    }
};

// Runs of plays that leave their voices playing (4 s clips, fewer plays than
// voices: every search asks the voice the play before took and takes the
// next, never yet played). A context holds 256 sources, so each side is
// built for its turn and destroyed after it, the device held open between;
// only the plays are timed. The best runs give the ratio; the median and
// 90th-percentile runs show what the load costs each side.
void BM_PlaySoundByIndexPlayingVsFloor(benchmark::State& state) {
    constexpr int kPlays = 200;
    hxtool::DefaultToNullAudioDriver();
    hx::audio::DeviceHold device;
    std::unique_ptr<hxbench::BusyCores> busy = LoadFor(state);
    std::vector<double> ours, floors;
    for (auto _ : state) {
        {
            ClientBench bench;
            ours.push_back(hxbench::TimeOnce([&] {
                for (int i = 0; i < kPlays; ++i) bench.client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
            }));
            if (bench.client->Voices().Cursor() != kPlays - 1) state.SkipWithError("a play took another voice");
        }
        {
            FloorRing floor;
            floors.push_back(hxbench::TimeOnce([&] {
                for (int i = 0; i < kPlays; ++i) floor.Play(i);
            }));
        }
    }
    if (ours.empty()) return;
    std::sort(ours.begin(), ours.end());
    std::sort(floors.begin(), floors.end());
    ReportPerRun(state, "play_ns", ours.front() / kPlays, "floor_ns", floors.front() / kPlays);
    state.counters["median_ratio"] = ours[ours.size() / 2] / floors[floors.size() / 2];
    state.counters["p90_ratio"] = ours[ours.size() * 9 / 10] / floors[floors.size() * 9 / 10];
}
BENCHMARK(BM_PlaySoundByIndexPlayingVsFloor)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every voice of the pool playing a clip that outlasts the run.
struct FullPoolBench : ClientBench {
    FullPoolBench() {
        auto& definition = const_cast<hx::SoundDefinition&>(*client->Definitions().at(0));
        definition.clip = MonoClip(120.0f);
        definition.maxDistance = 1e30f;  // always the near variant
        for (int i = 0; i < hx::kVoiceCount; ++i) client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
    }
    bool Ready() const {
        const hx::VoicePool& pool = client->Voices();
        for (int slot = 0; slot < pool.Size(); ++slot)
            if (!pool.At(slot).IsPlaying()) return false;
        return pool.Size() == hx::kVoiceCount;
    }
    // The console and random requests the plays leave, cleared now and then.
    void Forget() {
        if (host.RandomRequests().size() > 4096) host.ClearRandomRequests();
        if (host.AltPrints().size() > 4096) host.ClearPrints();
    }
};

// Each play reports "too many sounds playing".
void BM_PlaySoundByIndexPoolFull(benchmark::State& state) {
    FullPoolBench bench;
    if (!bench.Ready()) state.SkipWithError("the pool is not full");
    for (auto _ : state) {
        bench.client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
        bench.Forget();
    }
}
BENCHMARK(BM_PlaySoundByIndexPoolFull);

// The voice before the cursor is stopped and the play's search goes round
// the other 239 to it.
void BM_PlaySoundByIndexLastFree(benchmark::State& state) {
    FullPoolBench bench;
    if (!bench.Ready()) state.SkipWithError("the pool is not full");
    hx::VoicePool& pool = bench.client->Voices();
    for (auto _ : state) {
        pool.At((pool.Cursor() + hx::kVoiceCount - 1) % hx::kVoiceCount).Stop();
        bench.client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
        bench.Forget();
    }
}
BENCHMARK(BM_PlaySoundByIndexLastFree);

constexpr int kAttached = 240;

// The client with 240 looping voices attached to entities 2..241.
struct AttachedBench : ClientBench {
    AttachedBench() {
        auto& definition = const_cast<hx::SoundDefinition&>(*client->Definitions().at(0));
        definition.playlooped = true;
        for (int e = 0; e < kAttached; ++e) {
            host.SetEntity(2 + e, static_cast<float>(e), 10, 0, 0);
            client->PlaySoundByIndex(0, 0, 0, 0, 2 + e, false);
        }
    }
    bool Ready() const { return client->PlayingVoices().size() == kAttached; }
    // Every entity moves: the host's side of a frame.
    void MoveEntities(float x) {
        for (int e = 0; e < kAttached; ++e) host.SetEntityOrigin(2 + e, x + static_cast<float>(e), 10, 0);
    }
};

// 240 voices of the audio library, each moved and given its volume.
struct FloorVoices {
    std::unique_ptr<sf::SoundBuffer> buffer = LibraryBuffer(4.0f);
    std::vector<std::unique_ptr<sf::Sound>> voices;
    FloorVoices() {
        for (int e = 0; e < kAttached; ++e) {
            voices.push_back(std::make_unique<sf::Sound>(*buffer));
            voices.back()->setLoop(true);
            voices.back()->play();
        }
    }
    void Frame(float x) {
        for (int e = 0; e < kAttached; ++e) {
            voices[static_cast<std::size_t>(e)]->setPosition(-0.0381f * (x + static_cast<float>(e)), 0, -0.381f);
            voices[static_cast<std::size_t>(e)]->setVolume(100.0f);
        }
    }
};

void BM_UpdateAttached240(benchmark::State& state) {
    AttachedBench bench;
    if (!bench.Ready()) state.SkipWithError("voices not attached");
    float x = 0;
    for (auto _ : state) {
        state.PauseTiming();
        x += 1.0f;
        bench.MoveEntities(x);
        state.ResumeTiming();
        bench.client->Update(x, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
}
BENCHMARK(BM_UpdateAttached240);

void BM_UpdateAttached240_Floor(benchmark::State& state) {
    hxtool::DefaultToNullAudioDriver();
    FloorVoices floor;
    float x = 0;
    for (auto _ : state) floor.Frame(x += 1.0f);
}
BENCHMARK(BM_UpdateAttached240_Floor);

// Frames in turn. A context holds 256 sources, so the client's 240 voices
// and the floor's 240 cannot live at once: each side is built, timed over a
// run of frames and destroyed in its turn. The entities' moves (the host's
// side of a frame) are not timed.
void BM_UpdateAttached240VsFloor(benchmark::State& state) {
    constexpr int kFrames = 50;
    float x = 0;
    hxbench::PairedTimes best{1e30, 1e30};
    for (auto _ : state) {
        double ours = 0;
        {
            AttachedBench bench;
            if (!bench.Ready()) state.SkipWithError("voices not attached");
            bench.client->Update(x, 0, 0, 1, 0, 0, 0, 0, 0, 1);  // the first pass sets every volume
            for (int f = 0; f < kFrames; ++f) {
                bench.MoveEntities(x += 1.0f);
                ours += hxbench::TimeOnce([&] { bench.client->Update(x, 0, 0, 1, 0, 0, 0, 0, 0, 1); });
            }
        }
        double baseline;
        {
            FloorVoices floor;
            baseline = hxbench::TimeOnce([&] {
                for (int f = 0; f < kFrames; ++f) floor.Frame(x += 1.0f);
            });
        }
        best.ours = std::min(best.ours, ours);
        best.baseline = std::min(best.baseline, baseline);
    }
    ReportPerRun(state, "update_us", best.ours / kFrames, "floor_us", best.baseline / kFrames);
}
BENCHMARK(BM_UpdateAttached240VsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
