/*
 * Gives each test its own scratch game directory, a host session connected on it, and two pointers
 * to one client object: the interface the host uses and the concrete class behind it. SetUp has to
 * succeed before any helper that goes through impl, which is null until then. Definitions go
 * straight into that object, and the voice helpers read its pool afresh on each call, so their
 * answers can change as sounds end.
 */
#include "ClientTestFixture.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "support/AudioFiles.h"
#include "support/TestPaths.h"
#include "support/ToneClip.h"

namespace clienttest {

std::unique_ptr<hx::SoundClip> Tone(const std::string& name, unsigned channels, float seconds,
                                    unsigned rate, float frequency, float amplitude) {
    hxtest::Tone tone;
    tone.channels = static_cast<int>(channels);
    tone.rate = static_cast<int>(rate);
    tone.seconds = seconds;
    tone.frequency = frequency;
    tone.amplitude = amplitude;
    auto clip = hxtest::ToneClip(name, tone);
    // Not an ASSERT, because that cannot be used in a function returning a value; a refused tone
    // is reported, yet the null clip still goes back to the caller.
    EXPECT_NE(clip, nullptr) << "the audio library refused the tone " << name;
    return clip;
}

bool ClientTest::MakeAudio(const std::string& relative, float seconds, int channels,
                           int frequency) const {
    const std::string path = GamePath(relative);
    hxtest::Tone tone;
    tone.format = hxtest::FormatForPath(path);
    tone.channels = channels;
    tone.seconds = seconds;
    tone.frequency = frequency;
    return hxtest::MakeTone(path, tone);
}

void ClientTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    gameDir = hxtest::ScratchDir(std::string(info->test_suite_name()) + "_" + info->name());
    // Start answers with an error text, empty on success. On failure both pointers stay null and
    // the test body does not run.
    ASSERT_EQ(session.Start({gameDir, hxtest::FileSystemPath(), ClientModulePath(),
                             hxsim::SessionStage::kConnected}),
              "");
    client = session.Client();
    impl = static_cast<hx::CSoundSystemClient*>(client);
}

void ClientTest::TearDown() { session.Stop(); }

hx::SoundDefinition& ClientTest::Define(SoundIndex index, const std::string& name) {
    auto definition = std::make_unique<hx::SoundDefinition>();
    definition->name = name;
    definition->channel = 0;
    definition->attn = 0.8f;
    definition->maxDistance = 3.4028235e38f;
    // Taken before the move: ownership passes on but the object stays put, so the reference holds
    // until the definition is dropped, as HUD_Init and Shutdown do.
    hx::SoundDefinition& stored = *definition;
    impl->StoreDefinition(index, std::move(definition));
    return stored;
}

hx::SoundDefinition& ClientTest::DefineMono(SoundIndex index, const std::string& name, float seconds) {
    hx::SoundDefinition& definition = Define(index, name);
    definition.clip = Tone(name + ".wav", 1, seconds);
    return definition;
}

int ClientTest::PlayingVoiceCount() const { return static_cast<int>(PlayingSlots().size()); }

std::vector<int> ClientTest::PlayingSlots() const {
    std::vector<int> slots;
    const hx::VoicePool& pool = impl->Voices();
    for (int slot = 0; slot < pool.Size(); ++slot)
        if (pool.At(slot).IsPlaying()) slots.push_back(slot);
    return slots;
}

std::vector<float> ClientTest::SourcePosition(int slot) const {
    hx::audio::AudioVector p = Source(slot).position;
    return {p.x, p.y, p.z};
}

}  // namespace clienttest
