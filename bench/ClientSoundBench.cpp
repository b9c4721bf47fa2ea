// The client sound system's own work per play and per frame, against floors
// measured in the same run:
// - PlaySoundByIndex of a near mono sound, against configuring and playing an
//   sf::Sound directly with the same settings;
// - Update with 240 attached voices, against 240 direct position and volume
//   changes.
// Both run on OpenAL Soft's null driver (make bench sets it), through a client
// object connected to the host simulator's tables.
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "HostSimulator.h"
#include "hostlink/HostTables.h"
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
        if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF")) setenv("ALSOFT_DRIVERS", "null", 1);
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

void BM_PlaySoundByIndexNearMono(benchmark::State& state) {
    ClientBench bench;
    hx::VoicePool& pool = bench.client->Voices();
    for (auto _ : state) {
        bench.client->PlaySoundByIndex(0, 100, 50, 10, 0, false);
        pool.At(pool.Cursor()).Stop();  // free it for the next
        if (bench.host.RandomRequests().size() > 4096) bench.host.ClearRandomRequests();
    }
}
BENCHMARK(BM_PlaySoundByIndexNearMono);

// The floor: the same voice settings and play, done directly, with the same
// pitch drawn from the host.
void BM_PlaySoundByIndexNearMono_Floor(benchmark::State& state) {
    ClientBench bench;
    auto buffer = LibraryBuffer(4.0f);
    sf::Sound voice;
    auto random = hx::host::Entry<hx::host::kRandomFloatInRange>();
    for (auto _ : state) {
        float pitch = random(0.9f, 1.1f);
        voice.setBuffer(*buffer);
        voice.setVolume(100.0f);
        voice.setPitch(pitch);
        voice.setLoop(false);
        voice.setRelativeToListener(false);
        voice.setAttenuation(0.8f);
        voice.setMinDistance(0.2f);
        voice.setPosition(-3.81f, 0.381f, -1.905f);
        voice.play();
        voice.stop();
        if (bench.host.RandomRequests().size() > 4096) bench.host.ClearRandomRequests();
    }
}
BENCHMARK(BM_PlaySoundByIndexNearMono_Floor);

constexpr int kAttached = 240;

void BM_UpdateAttached240(benchmark::State& state) {
    ClientBench bench;
    auto& definition = const_cast<hx::SoundDefinition&>(*bench.client->Definitions().at(0));
    definition.playlooped = true;
    for (int e = 0; e < kAttached; ++e) {
        bench.host.SetEntity(2 + e, static_cast<float>(e), 10, 0, 0);
        bench.client->PlaySoundByIndex(0, 0, 0, 0, 2 + e, false);
    }
    if (bench.client->PlayingVoices().size() != kAttached) state.SkipWithError("voices not attached");
    float x = 0;
    for (auto _ : state) {
        state.PauseTiming();  // every entity moves: the host's side of a frame
        x += 1.0f;
        for (int e = 0; e < kAttached; ++e) bench.host.SetEntityOrigin(2 + e, x + static_cast<float>(e), 10, 0);
        state.ResumeTiming();
        bench.client->Update(x, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
}
BENCHMARK(BM_UpdateAttached240);

void BM_UpdateAttached240_Floor(benchmark::State& state) {
    if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF")) setenv("ALSOFT_DRIVERS", "null", 1);
    auto buffer = LibraryBuffer(4.0f);
    std::vector<std::unique_ptr<sf::Sound>> voices;
    for (int e = 0; e < kAttached; ++e) {
        voices.push_back(std::make_unique<sf::Sound>(*buffer));
        voices.back()->setLoop(true);
        voices.back()->play();
    }
    float x = 0;
    for (auto _ : state) {
        x += 1.0f;
        for (int e = 0; e < kAttached; ++e) {
            voices[static_cast<std::size_t>(e)]->setPosition(-0.0381f * (x + static_cast<float>(e)), 0, -0.381f);
            voices[static_cast<std::size_t>(e)]->setVolume(100.0f);
        }
    }
}
BENCHMARK(BM_UpdateAttached240_Floor);

}  // namespace
