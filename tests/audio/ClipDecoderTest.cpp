// Decoding a clip file in steps: a header that lies about its length costs
// no more than one step's array, and a real file decodes to what the audio
// library's own load gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/ClipDecoder.h"
#include "audio/SampleBuffer.h"
#include "support/TestPaths.h"

namespace {

constexpr std::size_t kStep = 1 << 16;  // the decoder's samples per read

// Mono 16-bit PCM WAV of frames samples whose data size field says claimed bytes.
void WriteWav(const std::string& path, std::uint32_t frames, std::uint32_t claimed) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(claimed, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put((i * 977) & 0x7FFF, 2);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

TEST(ClipDecoder, AHeaderClaimingGigabytesCostsOneStepAndFails) {
    const std::string path = hxtest::ScratchDir("clip-decoder") + "/huge.wav";
    WriteWav(path, 8, 0x7FFFFFF0u);
    hx::audio::ClipFile file;
    ASSERT_TRUE(file.Open(path));
    hx::audio::DecodedSamples decoded;
    EXPECT_FALSE(file.Decode(decoded));
    EXPECT_EQ(decoded.samples.size(), 8u);
    EXPECT_LT(decoded.samples.capacity(), 2 * kStep);  // the first step and the next try
}

TEST(ClipDecoder, FilesOfManyStepsDecodeAsTheAudioLibraryLoadsThem) {
    const std::string dir = hxtest::ScratchDir("clip-decoder-steps");
    for (std::uint32_t frames : {100u, 65536u, 65537u, 300000u}) {
        const std::string path = dir + "/clip" + std::to_string(frames) + ".wav";
        WriteWav(path, frames, frames * 2);
        hx::audio::ClipFile file;
        ASSERT_TRUE(file.Open(path));
        hx::audio::DecodedSamples decoded;
        ASSERT_TRUE(file.Decode(decoded)) << frames;
        hx::audio::SampleBuffer whole;
        ASSERT_TRUE(whole.LoadFromFile(path.c_str()));
        EXPECT_EQ(decoded.samples, std::vector<std::int16_t>(whole.Samples(), whole.Samples() + whole.SampleCount()))
            << frames;
        EXPECT_EQ(decoded.channelCount, 1u);
        EXPECT_EQ(decoded.sampleRate, 22050u);
    }
}

}  // namespace
