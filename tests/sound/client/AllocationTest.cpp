// A play allocates nothing of the library's own beyond the attached list
// entry, and the per-frame pass allocates nothing. Counted by replacing the
// global allocation functions in this program.
// The replacements below pair malloc with free, which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "HostSimulator.h"
#include "hostlink/HostTables.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/SoundSystemClient.h"
#include "support/AudioFiles.h"
#include "support/ToneClip.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::unique_ptr<hx::SoundClip> MonoClip() {
    hxtest::Tone tone;
    tone.seconds = 4.0;
    auto clip = hxtest::ToneClip("a.wav", tone);
    EXPECT_NE(clip, nullptr);
    return clip;
}

class Allocations : public ::testing::Test {
protected:
    void SetUp() override {
        host.Reset();
        hx::host::CopyTable(hx::host::ConsoleInterface, host.ConsoleTable(), hx::host::kConsoleEntries);
        hx::host::CopyTable(hx::host::ClientEngineFunctions, host.ClientTable(), hx::host::kClientEntries);
        client = std::make_unique<hx::CSoundSystemClient>();
        client->HUD_Init();
        auto definition = std::make_unique<hx::SoundDefinition>();
        definition->name = "a";
        definition->maxDistance = 1000.0f;
        definition->playlooped = true;
        definition->clip = MonoClip();
        client->StoreDefinition(0, std::move(definition));
        for (int e = 2; e < 2 + 240; ++e) host.SetEntity(e, 1, 2, 3);
        // The host's own random log grows as it records; give it room first.
        for (int i = 0; i < 300; ++i) client->PlaySoundByIndex(0, 1, 2, 3, 0, false);
        host.ClearRandomRequests();
        for (int slot = 0; slot < client->Voices().Size(); ++slot) client->Voices().At(slot).Stop();
    }
    void TearDown() override {
        client.reset();
        hx::client::DestroyMusicPlayers();
    }
    // Allocations made by one call of f.
    template <class F>
    static long Count(F&& f) {
        long before = g_allocations.load();
        f();
        return g_allocations.load() - before;
    }
    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
    std::unique_ptr<hx::CSoundSystemClient> client;
};

TEST_F(Allocations, APlayAllocatesOnlyWhatTheAudioLibraryAndTheListEntryNeed) {
    // What the audio library itself allocates to give a sound a buffer and play it.
    auto clip = MonoClip();
    hx::audio::Voice direct;
    long library = Count([&] {
        direct.SetBuffer(clip->buffer);
        direct.Play();
    });
    direct.Stop();

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Count([&] { client->PlaySoundByIndex(0, 1, 2, 3, 0, false); }), library);
        EXPECT_EQ(Count([&] { client->PlaySoundByIndex(0, 1, 2, 3, 2 + i, false); }), library + 1)
            << "one list entry for an attached voice";
    }
}

TEST_F(Allocations, TheFramePassAllocatesNothing) {
    for (int e = 2; e < 2 + 240; ++e) client->PlaySoundByIndex(0, 0, 0, 0, e, false);
    ASSERT_EQ(client->PlayingVoices().size(), 240u);
    for (int frame = 0; frame < 3; ++frame) {
        host.AdvanceTime(0.1f);
        EXPECT_EQ(Count([&] { client->Update(1, 2, 3, 1, 0, 0, 0, 0, 0, 1); }), 0);
    }
}

}  // namespace
