#include "ClientTestFixture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "support/TestPaths.h"

namespace clienttest {

std::unique_ptr<hx::SoundClip> Tone(const std::string& name, unsigned channels, float seconds,
                                    unsigned rate, float frequency, float amplitude) {
    auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
        for (unsigned c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    auto clip = std::make_unique<hx::SoundClip>();
    clip->name = name;
    EXPECT_TRUE(clip->buffer.LoadFromSamples(samples.data(), samples.size(), channels, rate));
    return clip;
}

bool Shell(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

bool ClientTest::MakeAudio(const std::string& relative, float seconds, int channels,
                           int frequency) const {
    std::string path = GamePath(relative);
    std::string dir = path.substr(0, path.rfind('/'));
    return Shell("mkdir -p '" + dir + "' && sox -n -r 22050 -b 16 -c " + std::to_string(channels) +
                 " '" + path + "' synth " + std::to_string(seconds) + " sine " +
                 std::to_string(frequency));
}

void ClientTest::SetUp() {
    host.Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    gameDir = hxtest::ScratchDir(std::string(info->test_suite_name()) + "_" + info->name());
    host.SetGameDirectory(gameDir);
    ASSERT_TRUE(host.LoadFileSystemModule(hxtest::FileSystemPath()));
    ASSERT_EQ(module.Load(hxtest::ModulePath()), "");
    module.ConnectServer();
    module.ConnectClient();
    client = module.Client();
    impl = static_cast<hx::CSoundSystemClient*>(client);
}

void ClientTest::TearDown() { module.Unload(); }

hx::SoundDefinition& ClientTest::Define(SoundIndex index, const std::string& name) {
    auto definition = std::make_unique<hx::SoundDefinition>();
    definition->name = name;
    definition->channel = 0;
    definition->attn = 0.8f;
    definition->maxDistance = 3.4028235e38f;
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
