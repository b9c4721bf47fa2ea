// Looking up and down, heard: five sources at a fixed distance from the
// listener, ahead, behind, left, right and above as the view has them, while
// the view's pitch sweeps from straight down to straight up. The geometry
// between listener and sources never changes, so what is heard must not
// either: each source keeps its level and its side. Rendered by OpenAL
// Soft's wave writer (configured for this program alone); each source has
// its own frequency, so one stretch of sound per pitch carries all five.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "ClientTestFixture.h"
#include "WavFile.h"
#include "AudioDriverChoice.h"

namespace clienttest {
namespace {

constexpr float kToneSeconds = 0.15f;
constexpr int kRate = 44100;
constexpr float kDistance = 2.0f / 0.0381f;  // two audio units, in game units
constexpr float kFrequencies[] = {300, 500, 700, 900, 1100};
enum Source { kAhead, kBehind, kLeft, kRight, kAbove, kSources };
constexpr const char* kNames[] = {"ahead", "behind", "left", "right", "above"};
constexpr float kPitches[] = {0, 30, -30, 60, -60, 89, -89, 90, -90};

struct Vec {
    float x, y, z;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(float s) const { return {x * s, y * s, z * s}; }
};

// Amplitude of one frequency in one channel over frames [begin, end), Hann
// windowed so that the other sources' tones do not leak into it.
double ToneLevel(const hxtool::WavData& wave, int channel, std::size_t begin, std::size_t end,
                 double frequency) {
    double re = 0, im = 0, weight = 0;
    const double n = static_cast<double>(end - begin);
    for (std::size_t f = begin; f < end; ++f) {
        double t = static_cast<double>(f - begin);
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / n);
        double phase = 2 * std::numbers::pi * frequency * static_cast<double>(f) / kRate;
        re += w * wave.Sample(f, channel) * std::cos(phase);
        im += w * wave.Sample(f, channel) * std::sin(phase);
        weight += w;
    }
    return 2 * std::sqrt(re * re + im * im) / weight;
}

double Db(double ratio) { return 20 * std::log10(ratio); }

using RenderedOrientation = ClientTest;

TEST_F(RenderedOrientation, LevelsAndSidesHoldAtEveryPitch) {
    const char* output = HX_RENDER_OUTPUT;
    ASSERT_NE(std::getenv("ALSOFT_CONF"), nullptr) << "run under ctest: it points OpenAL at the wave writer";
    std::remove(output);
    hxtool::LeaveAudioDriverToConfiguration();

    client->HUD_Init();
    for (int s = 0; s < kSources; ++s)
        Define(static_cast<SoundIndex>(s), kNames[s]).clip =
            Tone(std::string(kNames[s]) + ".wav", 1, kToneSeconds, kRate, kFrequencies[s], 0.3f);

    // A heading that is on no axis, from a listener away from the origin.
    const Vec listener{120, -340, 64};
    const Vec heading{0.6f, 0.8f, 0};
    const Vec left{-0.8f, 0.6f, 0};  // the heading turned a quarter to the left
    const Vec up{0, 0, 1};
    for (float degrees : kPitches) {
        float p = degrees * std::numbers::pi_v<float> / 180;
        Vec forward = heading * std::cos(p) + up * std::sin(p);
        Vec viewUp = heading * -std::sin(p) + up * std::cos(p);
        if (std::fabs(degrees) == 90) forward = up * std::sin(p);  // exactly vertical
        client->Update(listener.x, listener.y, listener.z, forward.x, forward.y, forward.z, 0, 0, 0, 1);
        const Vec at[kSources] = {listener + forward * kDistance, listener + forward * -kDistance,
                                  listener + left * kDistance, listener + left * -kDistance,
                                  listener + viewUp * kDistance};
        for (int s = 0; s < kSources; ++s)
            client->PlaySoundByIndex(static_cast<SoundIndex>(s), at[s].x, at[s].y, at[s].z, 0, false);
        for (int wait = 0; wait < 400 && PlayingVoiceCount() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The silence between rounds must outlast any stall of the mixer thread on a busy
        // machine: a stalled mixer renders the pause and the next round in one burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    module.Unload();  // the device closes and the file is complete

    hxtool::WavData wave;
    ASSERT_EQ(hxtool::ReadWav(output, wave), "");
    ASSERT_EQ(wave.sampleRate, kRate);
    auto regions = wave.Regions(1e-3f, 220, 2205);
    ASSERT_EQ(regions.size(), std::size(kPitches)) << "one stretch of sound per pitch";

    double reference[kSources] = {};
    for (std::size_t i = 0; i < regions.size(); ++i) {
        auto [begin, end] = regions[i];
        std::size_t from = begin + (end - begin) / 5, to = end - (end - begin) / 5;
        for (int s = 0; s < kSources; ++s) {
            double l = ToneLevel(wave, 0, from, to, kFrequencies[s]);
            double r = ToneLevel(wave, 1, from, to, kFrequencies[s]);
            double level = std::sqrt((l * l + r * r) / 2);
            if (i == 0) reference[s] = level;
            SCOPED_TRACE(std::string(kNames[s]) + " at pitch " + std::to_string(kPitches[i]));
            EXPECT_NEAR(Db(level / reference[s]), 0.0, 0.5) << "level";
            if (s == kLeft) EXPECT_GT(Db(l / r), 20.0) << "heard on the left";
            else if (s == kRight) EXPECT_GT(Db(r / l), 20.0) << "heard on the right";
            else EXPECT_NEAR(Db(l / r), 0.0, 0.5) << "centred";
            RecordProperty(std::string(kNames[s]) + std::to_string(static_cast<int>(kPitches[i])),
                           std::to_string(l) + "/" + std::to_string(r));
        }
    }
}

}  // namespace
}  // namespace clienttest
