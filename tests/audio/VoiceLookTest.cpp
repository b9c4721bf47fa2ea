// A voice looked at through the mixing clock answers as OpenAL does: a voice
// that reaches its end is seen ended once the device has mixed it out, one
// that is played again is asked again, and one played without samples is
// not taken for playing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/MixClock.h"
#include "audio/SampleBuffer.h"
#include "audio/Voice.h"
#include "support/AudioFiles.h"

namespace {

using hx::audio::MixClock;
using hx::audio::MixReading;
using hx::audio::PlayStatus;
using hx::audio::SampleBuffer;
using hx::audio::Voice;

SampleBuffer Tone(double seconds) {
    hxtest::Tone tone;
    tone.seconds = seconds;
    const std::vector<std::int16_t> samples = hxtest::ToneSamples(tone);
    SampleBuffer buffer;
    EXPECT_TRUE(buffer.LoadFromSamples(samples.data(), samples.size(), static_cast<unsigned>(tone.channels),
                                       static_cast<unsigned>(tone.rate)));
    return buffer;
}

// Waits (up to five seconds) until OpenAL itself reports the voice stopped.
bool EndsWithin5s(const Voice& voice) {
    for (int i = 0; i < 500 && voice.Status() != PlayStatus::Stopped; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return voice.Status() == PlayStatus::Stopped;
}

bool Look(Voice& voice, const MixClock& clock) {
    MixReading now(clock);
    return voice.IsPlaying(now);
}

TEST(VoiceLook, AnEndedVoiceIsSeenEndedOnceTheDeviceHasMixed) {
    Voice voice;  // opens the device
    const MixClock clock = MixClock::OfCurrentDevice();
    ASSERT_TRUE(clock.Read().has_value()) << "OpenAL Soft's null driver has a device clock";
    SampleBuffer click = Tone(0.5);

    EXPECT_FALSE(Look(voice, clock));  // never played
    voice.SetBuffer(click);
    voice.Play();
    EXPECT_TRUE(Look(voice, clock));
    EXPECT_TRUE(Look(voice, clock));
    ASSERT_TRUE(EndsWithin5s(voice));
    EXPECT_FALSE(Look(voice, clock));

    // Played again after it was seen ended, then stopped by a call.
    voice.Play();
    EXPECT_TRUE(Look(voice, clock));
    voice.Stop();
    EXPECT_FALSE(Look(voice, clock));
    voice.Play();
    EXPECT_TRUE(Look(voice, clock));
    ASSERT_TRUE(EndsWithin5s(voice));
    EXPECT_FALSE(Look(voice, clock));
}

TEST(VoiceLook, APlayWithoutSamplesEndsAtOnce) {
    Voice voice;
    const MixClock clock = MixClock::OfCurrentDevice();
    SampleBuffer empty;
    SampleBuffer hum = Tone(2.0);
    voice.SetBuffer(hum);
    voice.Play();
    EXPECT_TRUE(Look(voice, clock));
    voice.SetBuffer(empty);
    voice.Play();
    EXPECT_EQ(voice.Status(), PlayStatus::Stopped);
    EXPECT_FALSE(Look(voice, clock));
}

TEST(VoiceLook, WithoutAClockEveryLookAsks) {
    Voice voice;
    const MixClock none;
    EXPECT_FALSE(none.Read().has_value());
    SampleBuffer click = Tone(0.5);
    voice.SetBuffer(click);
    voice.Play();
    EXPECT_TRUE(Look(voice, none));
    ASSERT_TRUE(EndsWithin5s(voice));
    EXPECT_FALSE(Look(voice, none));
}

TEST(MixClock, MovesOnWhileTheDeviceMixes) {
    Voice voice;
    const MixClock clock = MixClock::OfCurrentDevice();
    const auto first = clock.Read();
    ASSERT_TRUE(first.has_value());
    std::optional<std::int64_t> later = first;
    for (int i = 0; i < 500 && later == first; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        later = clock.Read();
    }
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(*later, *first);
}

}  // namespace
