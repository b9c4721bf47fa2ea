// Sample buffers are handles on shared samples; a voice stops when the handle
// it was given goes, whatever happens to the other handles of those samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

}  // namespace
