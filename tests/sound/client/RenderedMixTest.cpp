// What is heard, measured: the mix rendered by OpenAL Soft's wave writer
// (configured by ALSOFT_CONF for this program alone) and read back after the
// device has closed. One short sequence of sounds, each followed by silence,
// so the recording splits into one stretch of sound per case.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ClientTestFixture.h"
#include "WavFile.h"
#include "AudioDriverChoice.h"

namespace clienttest {
namespace {

constexpr float kToneSeconds = 0.1f;
constexpr auto kSilence = std::chrono::milliseconds(100);  // after each tone has ended
constexpr float kGameUnitsPerAudioUnit = 1.0f / 0.0381f;

// The attenuation of OpenAL's inverse-distance-clamped model with the voices'
// reference distance 0.2.
double InverseDistanceGain(double distance, double rolloff) {
    if (distance < 0.2) distance = 0.2;
    return 0.2 / (0.2 + rolloff * (distance - 0.2));
}

struct Measured {
    double left, right;
    double Level() const { return std::sqrt((left * left + right * right) / 2.0); }
};

using Rendered = ClientTest;

TEST_F(Rendered, LeftRightDistanceAndVolumeAsThePlayerHearsThem) {
    const char* output = HX_RENDER_OUTPUT;  // the file that the configuration names
    ASSERT_NE(std::getenv("ALSOFT_CONF"), nullptr) << "run under ctest: it points OpenAL at the wave writer";
    std::remove(output);
    hxtool::LeaveAudioDriverToConfiguration();  // the device opens below

    client->HUD_Init();
    auto& mono = Define(0, "mono");
    mono.clip = Tone("mono.wav", 1, kToneSeconds, 44100, 440.0f, 0.5f);
    auto& steep = Define(1, "steep");
    steep.attn = 2.0f;
    steep.clip = Tone("steep.wav", 1, kToneSeconds, 44100, 440.0f, 0.5f);
    auto& stereo = Define(2, "stereo");
    stereo.clip = Tone("stereo.wav", 2, kToneSeconds, 44100, 440.0f, 0.5f);

    // The player at the origin looking along +x: +y is on the left.
    host.SetEntity(1, 0, 0, 0);
    host.SetEntity(2, 0, 100, 0);
    host.SetEntity(3, 0, -100, 0);
    auto frame = [&] { client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1); };
    frame();

    const float d1 = kGameUnitsPerAudioUnit, d2 = 2 * kGameUnitsPerAudioUnit;
    auto play = [&](SoundIndex index, float x, float y, float z, int entity) {
        client->PlaySoundByIndex(index, x, y, z, entity, false);
        // Once the mixer has played the tone to its end, silence follows; the
        // next tone cannot overlap it even on a loaded machine.
        for (int wait = 0; wait < 400 && PlayingVoiceCount() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(kSilence);
    };
    play(0, 0, 0, 0, 2);      // 0: an entity on the left
    play(0, 0, 0, 0, 3);      // 1: an entity on the right
    play(0, 2, 0, 0, 0);      // 2: just ahead, within the reference distance: gain 1
    play(0, d1, 0, 0, 0);     // 3: ahead at 1 audio unit
    play(0, d2, 0, 0, 0);     // 4: ahead at 2
    play(1, d1, 0, 0, 0);     // 5: at 1 with attenuation 2
    play(2, 1000, 0, 0, 0);   // 6: stereo, far off to the front
    host.SetEntityOrigin(1, 1000, 0, 0);
    play(0, 0, 0, 0, 1);      // 7: the player's own sound, its entity far away
    host.SetEntityOrigin(1, 0, 0, 0);
    host.SetConVar("volume", 0.5f);
    frame();
    play(2, 1000, 0, 0, 0);   // 8: stereo at master volume 50
    host.SetConVar("volume", 1.0f);
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    module.Unload();  // the last audio object goes: the device closes and the file is complete

    hxtool::WavData wave;
    ASSERT_EQ(hxtool::ReadWav(output, wave), "");
    ASSERT_TRUE(wave.isFloat);
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.sampleRate, 44100);
    auto regions = wave.Regions(1e-3f, 220, 2205);
    ASSERT_EQ(regions.size(), 9u) << "one stretch of sound per case";
    std::vector<Measured> m;
    for (auto [begin, end] : regions) {
        std::size_t length = end - begin;
        ASSERT_GT(length, 3000u) << "each tone lasts 0.1 s";
        // The middle of the stretch: away from the start ramp and the end.
        std::size_t from = begin + length / 5, to = end - length / 5;
        m.push_back({wave.RmsOfFrames(0, from, to), wave.RmsOfFrames(1, from, to)});
    }

    // Left and right as the player sees them: a source 100 game units to the
    // side (3.81 audio units) is heard only on its side, at the distance gain.
    const double clipLevel = 0.5 / std::sqrt(2.0);  // a 0.5 sine
    const double sideLevel = clipLevel * InverseDistanceGain(100 / kGameUnitsPerAudioUnit, 0.8);
    EXPECT_NEAR(m[0].left, sideLevel, 0.02 * sideLevel) << "a source on the left is heard on the left";
    EXPECT_LT(m[0].right, 0.05 * m[0].left);
    EXPECT_NEAR(m[1].right, sideLevel, 0.02 * sideLevel) << "a source on the right is heard on the right";
    EXPECT_LT(m[1].left, 0.05 * m[1].right);

    // Distance: the inverse-distance law with reference distance 0.2 and the
    // definition's attenuation, relative to the same tone within the reference
    // distance. The clips play at the device's rate (no resampling) and the
    // gains are exact products, so only the start ramp could disturb the
    // level, and it lies outside the measured middle: 1 % is ample.
    const double reference = m[2].Level();
    EXPECT_NEAR(m[2].left / m[2].right, 1.0, 0.01) << "straight ahead is centred";
    EXPECT_NEAR(m[3].Level() / reference, InverseDistanceGain(1.0, 0.8), 0.01 * InverseDistanceGain(1.0, 0.8));
    EXPECT_NEAR(m[4].Level() / reference, InverseDistanceGain(2.0, 0.8), 0.01 * InverseDistanceGain(2.0, 0.8));
    EXPECT_NEAR(m[5].Level() / reference, InverseDistanceGain(1.0, 2.0), 0.01 * InverseDistanceGain(1.0, 2.0));

    // A stereo clip is neither panned nor attenuated: each channel carries the
    // clip's own level.
    EXPECT_NEAR(m[6].left / clipLevel, 1.0, 0.01);
    EXPECT_NEAR(m[6].right / clipLevel, 1.0, 0.01);
    // The player's own sound plays at the listener: centred, and nowhere near
    // the 0.0066 that 38 audio units away would give.
    EXPECT_NEAR(m[7].left / m[7].right, 1.0, 0.01);
    EXPECT_GT(m[7].Level(), 0.5 * reference);
    // Master volume scales the output.
    EXPECT_NEAR(m[8].left / m[6].left, 0.5, 0.005);
    EXPECT_NEAR(m[8].right / m[6].right, 0.5, 0.005);

    for (std::size_t i = 0; i < m.size(); ++i)
        RecordProperty("case" + std::to_string(i), std::to_string(m[i].left) + "/" + std::to_string(m[i].right));
}

}  // namespace
}  // namespace clienttest
