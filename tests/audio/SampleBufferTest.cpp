// Sample buffers are handles on shared samples; a voice stops when the handle
// it was given goes, whatever happens to the other handles of those samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "audio/ReadBack.h"
#include "audio/SampleBuffer.h"
#include "audio/Voice.h"

namespace {

using hx::audio::SampleBuffer;
using hx::audio::Voice;

std::unique_ptr<SampleBuffer> Tone() {
    std::vector<std::int16_t> samples(22050 * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    auto buffer = std::make_unique<SampleBuffer>();
    EXPECT_TRUE(buffer->LoadFromSamples(samples.data(), samples.size(), 1, 22050));
    return buffer;
}

void Start(Voice& voice, const SampleBuffer& buffer) {
    voice.SetBuffer(buffer);
    voice.SetLoop(true);
    voice.Play();
}

bool Released(const Voice& voice) {
    return !voice.IsPlaying() && voice.Buffer() == nullptr && hx::audio::ReadSource(voice).buffer == 0;
}

TEST(SampleBuffer, CopiesShareSamplesAndEachHandleReleasesOnlyItsOwnVoices) {
    auto original = Tone();
    auto copy = std::make_unique<SampleBuffer>(*original);
    auto another = std::make_unique<SampleBuffer>(*original);
    EXPECT_TRUE(copy->SharesSamplesWith(*original));
    EXPECT_EQ(copy->Samples(), original->Samples());
    EXPECT_EQ(copy->SampleCount(), 44100u);

    Voice onOriginal, onCopy, alsoOnCopy, onAnother;
    Start(onOriginal, *original);
    Start(onCopy, *copy);
    Start(alsoOnCopy, *copy);
    Start(onAnother, *another);
    const unsigned name = hx::audio::ReadSource(onOriginal).buffer;
    EXPECT_NE(name, 0u);
    EXPECT_EQ(hx::audio::ReadSource(onCopy).buffer, name);  // one buffer in OpenAL

    copy.reset();
    EXPECT_TRUE(Released(onCopy));
    EXPECT_TRUE(Released(alsoOnCopy));
    EXPECT_TRUE(onOriginal.IsPlaying());
    EXPECT_TRUE(onAnother.IsPlaying());

    // Given another handle, a voice leaves the first one's list.
    onAnother.SetBuffer(*original);
    onAnother.Play();
    another.reset();
    EXPECT_TRUE(onAnother.IsPlaying());

    // Loading or assigning a handle anew releases its voices too; the other
    // handles of the old samples keep theirs.
    auto kept = std::make_unique<SampleBuffer>(*original);
    Start(onCopy, *kept);
    *original = *Tone();
    EXPECT_TRUE(Released(onOriginal));
    EXPECT_TRUE(Released(onAnother));
    EXPECT_TRUE(onCopy.IsPlaying());
    EXPECT_FALSE(original->SharesSamplesWith(*kept));
    Start(onOriginal, *original);
    const std::int16_t one[] = {1, 2, 3, 4};
    ASSERT_TRUE(original->LoadFromSamples(one, 4, 2, 8000));
    EXPECT_TRUE(Released(onOriginal));
    EXPECT_EQ(original->ChannelCount(), 2u);
    // A refused load changes nothing.
    Start(onOriginal, *original);
    EXPECT_FALSE(original->LoadFromSamples(one, 4, 3, 8000));
    EXPECT_EQ(onOriginal.Buffer(), original.get());
}

TEST(SampleBuffer, VoicesDestroyedBeforeTheirHandleLeaveIt) {
    auto buffer = Tone();
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 4; ++i) {
        voices.push_back(std::make_unique<Voice>());
        Start(*voices.back(), *buffer);
    }
    voices[1].reset();  // from the middle of the handle's list
    voices[3].reset();  // its head
    buffer.reset();
    EXPECT_TRUE(Released(*voices[0]));
    EXPECT_TRUE(Released(*voices[2]));
}

// What the C library's heap holds, or nothing where it keeps no figures (a
// sanitizer's allocator keeps its own).
std::optional<std::size_t> HeapInUse() {
#if defined(__GLIBC__)
    const auto now = [] {
        struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::vector<char> probe(1 << 20, 1);
    const std::size_t withProbe = now();
    probe = std::vector<char>();
    const std::size_t in = now();
    if (withProbe - in >= (1u << 19)) return in;
#endif
    return std::nullopt;
}

// The samples live once, in OpenAL: a load adds their bytes to the process
// and no more, and they read back as given, with a voice playing them too.
TEST(SampleBuffer, SamplesAreHeldOnceAndReadBackExactly) {
    std::vector<std::int16_t> samples(3u << 20);  // 6 MiB, whole frames of each channel count
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 2654435761u >> 16);
    for (unsigned channels : {1u, 2u, 4u, 6u, 8u}) {
        SCOPED_TRACE(channels);
        SampleBuffer buffer;
        Voice voice;
        const std::optional<std::size_t> before = HeapInUse();
        ASSERT_TRUE(buffer.LoadFromSamples(samples.data(), samples.size(), channels, 44100));
        const std::optional<std::size_t> after = HeapInUse();
        if (before && after) {
            const std::size_t added = *after - *before;
            const std::size_t bytes = samples.size() * sizeof(std::int16_t);
            EXPECT_GE(added, bytes);
            EXPECT_LT(added, bytes + bytes / 8) << "a second copy is kept";
        }
        EXPECT_EQ(buffer.SampleCount(), samples.size());
        EXPECT_EQ(buffer.ChannelCount(), channels);
        EXPECT_EQ(buffer.SampleRate(), 44100u);
        Start(voice, buffer);
        EXPECT_EQ(buffer.Samples(), samples);
        EXPECT_TRUE(voice.IsPlaying());
    }
}

// What OpenAL cannot take is a refusal, not a silent clip: a channel count
// it has no format for (in the audio library's own words), part of a frame,
// nothing at all.
TEST(SampleBuffer, SamplesOpenALCannotTakeAreRefused) {
    const std::int16_t six[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        std::uint64_t count;
        unsigned channels;
        unsigned rate;
    };
    const Case cases[] = {{"three channels", 6, 3, 8000}, {"five channels", 5, 5, 8000},
                          {"half a frame", 5, 2, 8000},   {"no samples", 0, 1, 8000},
                          {"no channel", 6, 0, 8000},      {"no rate", 6, 1, 0}};
    for (const Case& c : cases) {
        SampleBuffer buffer;
        EXPECT_FALSE(buffer.LoadFromSamples(six, c.count, c.channels, c.rate)) << c.what;
        EXPECT_EQ(buffer.SampleCount(), 0u) << c.what;
        EXPECT_EQ(buffer.ChannelCount(), 0u) << c.what;
    }
}

}  // namespace
