// A voice looked at through the mixing clock answers as OpenAL does: a voice
// that reaches its end is seen ended once the device has mixed it out, one
// that is played again is asked again, and one played without samples is
// not taken for playing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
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

// Waits (up to five seconds) until the device has mixed past `reading`.
bool MixesPast(const MixClock& clock, std::int64_t reading) {
    for (int i = 0; i < 500; ++i) {
        const std::optional<std::int64_t> now = clock.Read();
        if (now && *now > reading) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// OpenAL waits for a mix in progress before it gives a reading, so a look
// takes one only when it has none, or for a voice the reading may let go
// unasked: one seen playing at the latest reading.
TEST(VoiceLook, ReadsTheClockOnlyWhenAReadingMaySpareAQuestion) {
    Voice first;
    Voice second;
    const MixClock clock = MixClock::OfCurrentDevice();
    const MixClock observer = MixClock::OfCurrentDevice();  // leaves clock's latest reading alone
    ASSERT_TRUE(observer.Read().has_value());
    SampleBuffer hum = Tone(0.5);
    for (Voice* voice : {&first, &second}) {
        voice->SetBuffer(hum);
        voice->SetLoop(true);  // plays for as long as the test takes
    }

    EXPECT_FALSE(clock.Latest().has_value());
    first.Play();
    EXPECT_TRUE(Look(first, clock));  // the first mark needs a reading
    const std::optional<std::int64_t> marked = clock.Latest();
    ASSERT_TRUE(marked.has_value());
    ASSERT_TRUE(MixesPast(observer, *marked));

    second.Play();
    EXPECT_TRUE(Look(second, clock));  // asked, and marked with the reading there is
    EXPECT_EQ(clock.Latest(), marked);

    EXPECT_TRUE(Look(first, clock));  // seen at the latest reading: read, moved on, asked
    const std::optional<std::int64_t> moved = clock.Latest();
    ASSERT_TRUE(moved.has_value());
    EXPECT_GT(*moved, *marked);

    EXPECT_TRUE(Look(second, clock));  // seen at a reading that has passed: asked unread
    EXPECT_EQ(clock.Latest(), moved);
    second.Stop();
    EXPECT_FALSE(Look(second, clock));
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
