// The shared WAV reader on what OpenAL's wave writer leaves behind (32-bit
// float in the extensible format, with sizes still unfilled while it runs),
// and the shared writer's files read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "LittleEndian.h"
#include "WavFile.h"
#include "WavWriter.h"
#include "Waveform.h"
#include "support/TestPaths.h"

namespace {

using hxtool::Put16;
using hxtool::Put32;

// A stereo float file as the wave writer makes it; sizes given or 0xFFFFFFFF.
std::string WriteFloatWav(const std::string& path, const std::vector<float>& samples, bool sizesFilledIn) {
    std::vector<unsigned char> b;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, sizesFilledIn ? 4 + 48 + 8 + dataBytes : 0xFFFFFFFFu);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 40);
    Put16(b, 0xFFFE);
    Put16(b, 2);
    Put32(b, 44100);
    Put32(b, 44100 * 8);
    Put16(b, 8);
    Put16(b, 32);
    Put16(b, 22);
    Put16(b, 32);
    Put32(b, 3);        // front left and right
    Put16(b, 3);        // the sub-format GUID begins with the IEEE float tag
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, sizesFilledIn ? dataBytes : 0xFFFFFFFFu);
    const std::size_t at = b.size();
    b.resize(at + dataBytes);
    std::memcpy(b.data() + at, samples.data(), dataBytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

TEST(HxhostWav, ReadsFloatExtensibleWithAndWithoutFilledInSizes) {
    const std::string dir = hxtest::ScratchDir("hxhost_wav");
    std::vector<float> samples;
    for (int i = 0; i < 44100; ++i) {  // one second: left 0.5 in its first half, right -0.25 in its second
        samples.push_back(i < 22050 ? 0.5f : 0.0f);
        samples.push_back(i < 22050 ? 0.0f : -0.25f);
    }
    for (bool filled : {true, false}) {
        hxtool::WavData wav;
        ASSERT_EQ(hxtool::ReadWav(WriteFloatWav(dir + "/w.wav", samples, filled), wav), "");
        EXPECT_EQ(wav.sizesFilledIn, filled);
        EXPECT_TRUE(wav.isFloat);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.Frames(), 44100u);
        EXPECT_NEAR(wav.Rms(0, 0.0, 0.5), 0.5, 1e-6);
        EXPECT_NEAR(wav.Rms(1, 0.0, 0.5), 0.0, 1e-6);
        EXPECT_NEAR(wav.Peak(1, 0.5, 1.0), 0.25, 1e-6);
        EXPECT_NEAR(hxtool::WavSecondsWritten(dir + "/w.wav"), 1.0, 1e-6);
        hxhost::Image picture = hxhost::DrawWaveform(wav, 200, 50, {0.5});
        EXPECT_EQ(picture.width, 200);
        EXPECT_EQ(picture.height, 2 * 50 + 6);
    }
    // A file cut inside its data still reads as far as whole frames go.
    std::ofstream(dir + "/w.wav", std::ios::binary | std::ios::app).write("\1\2\3", 3);
    hxtool::WavData wav;
    ASSERT_EQ(hxtool::ReadWav(dir + "/w.wav", wav), "");
    EXPECT_EQ(wav.Frames(), 44100u);
    EXPECT_NE(hxtool::ReadWav(dir + "/missing.wav", wav), "");
}

// Found by fuzz_wav_reader: 8,308 channels of 8 bits in 1-byte blocks read
// each frame's samples past the end of the file.
TEST(HxhostWav, RefusesABlockSmallerThanItsFrame) {
    const std::string dir = hxtest::ScratchDir("hxhost_wav_block");
    struct Case {
        std::uint16_t channels, blockAlign, bits;
        bool reads;
    };
    const Case cases[] = {{8308, 1, 8, false}, {2, 2, 16, false}, {2, 3, 16, false}, {2, 4, 16, true}, {1, 6, 16, true}};
    for (const Case& c : cases) {
        std::vector<unsigned char> b = {'R', 'I', 'F', 'F'};
        Put32(b, 36 + 12);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        Put32(b, 16);
        Put16(b, 1);
        Put16(b, c.channels);
        Put32(b, 8000);
        Put32(b, 8000u * c.blockAlign);
        Put16(b, c.blockAlign);
        Put16(b, c.bits);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, 12);
        for (int i = 0; i < 12; ++i) b.push_back(static_cast<unsigned char>(i * 40));
        std::ofstream(dir + "/b.wav", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        hxtool::WavData wav;
        const std::string error = hxtool::ReadWav(dir + "/b.wav", wav);
        EXPECT_EQ(error.empty(), c.reads) << c.channels << " channels, block " << c.blockAlign << ": " << error;
        if (c.reads) {
            EXPECT_EQ(wav.Frames(), 12u / c.blockAlign);
        }
    }
}

// Found by fuzz_wav_reader: a chunk of 0xFFFFFFF8 bytes moved the progress
// reader's position by 8 + size, which wrapped to 0, and it never returned.
TEST(HxhostWav, ProgressReaderStepsOverAChunkNearFourGigabytes) {
    const std::string path = hxtest::ScratchDir("hxhost_wav_progress") + "/p.wav";
    for (std::uint32_t size : {0xFFFFFFF8u, 0xFFFFFFF7u, 0xFFFFFFFEu}) {
        std::vector<unsigned char> b = {'R', 'I', 'F', 'F'};
        Put32(b, 0xFFFFFFFFu);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'J', 'U', 'N', 'K'});
        Put32(b, size);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, 0);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        EXPECT_EQ(hxtool::WavSecondsWritten(path), -1) << size;
        hxtool::WavData wav;
        EXPECT_NE(hxtool::ReadWav(path, wav), "") << size;
    }
}

TEST(HxhostWav, TheWriterLeavesOpenEndedSizesUntilItClosesAndTheFileReadsBack) {
    const std::string path = hxtest::ScratchDir("hxhost_wav_writer") + "/w.wav";
    std::vector<float> block;
    for (int i = 0; i < 735; ++i) {
        block.push_back(0.25f);
        block.push_back(-0.5f);
    }
    hxtool::WavWriter writer;
    ASSERT_EQ(writer.Open(path, 2, 44100), "");
    for (int frame = 0; frame < 60; ++frame) ASSERT_EQ(writer.Append(block.data(), 735), "");
    std::fflush(nullptr);
    hxtool::WavData wav;
    // While it runs, a reader takes what is there.
    ASSERT_EQ(hxtool::ReadWav(path, wav), "");
    EXPECT_FALSE(wav.sizesFilledIn);
    ASSERT_EQ(writer.Close(), "");
    ASSERT_EQ(hxtool::ReadWav(path, wav), "");
    EXPECT_TRUE(wav.sizesFilledIn);
    EXPECT_TRUE(wav.isFloat);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.Frames(), 60u * 735);
    EXPECT_NEAR(wav.Rms(0, 0, 1), 0.25, 1e-6);
    EXPECT_NEAR(wav.Peak(1, 0, 1), 0.5, 1e-6);
    // RIFF's size is the file's less its first 8 bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint32_t>(in.tellg());
    in.seekg(4);
    unsigned char riff[4];
    in.read(reinterpret_cast<char*>(riff), 4);
    EXPECT_EQ(riff[0] | (riff[1] << 8) | (riff[2] << 16) | (std::uint32_t(riff[3]) << 24), size - 8);
    // It writes only regular files.
    EXPECT_NE(writer.Open(hxtest::ScratchDir("hxhost_wav_writer_dir"), 2, 44100), "");
}

}  // namespace

namespace {

// After a failed write: a file with its frames after a header that claims
// more (or never got its sizes) is cut to its whole frames and its sizes
// made true; one whose header is not all there is removed.
TEST(HxhostWav, AfterAFailedWriteTheHeaderIsMadeTrueOrTheFileRemoved) {
    const std::string dir = hxtest::ScratchDir("wav_kept");
    std::vector<float> samples(2 * 1000, 0.25f);
    struct Case {
        const char* name;
        bool sizesFilledIn;
        std::size_t cutBytes;  // taken off the file's end after writing
        std::size_t framesKept;  // 0: removed
    } cases[] = {
        {"open-ended sizes, a partial frame at the end", false, 5, 999},
        {"sizes claiming more than was written", true, 8 * 400, 600},
        {"header cut inside the format chunk", false, 8 * 1000 + 8 + 40, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + std::to_string(&c - cases) + ".wav";
        WriteFloatWav(path, samples, c.sizesFilledIn);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cutBytes);
        const std::string said = hxtool::KeepWhatWasWritten(path);
        hxtool::WavData wav;
        if (c.framesKept == 0) {
            EXPECT_NE(said.find("its header could not be made true (its header is incomplete), so it is removed"),
                      std::string::npos)
                << c.name << ": " << said;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
            continue;
        }
        EXPECT_NE(said.find("; the WAV keeps the "), std::string::npos) << c.name << ": " << said;
        ASSERT_EQ(hxtool::ReadWav(path, wav), "") << c.name;
        EXPECT_TRUE(wav.sizesFilledIn) << c.name;
        EXPECT_EQ(wav.Frames(), c.framesKept) << c.name;
        EXPECT_FLOAT_EQ(wav.Sample(c.framesKept - 1, 1), 0.25f) << c.name;
        EXPECT_EQ(std::filesystem::file_size(path), 12 + 8 + 40 + 8 + 8 * c.framesKept)
            << c.name << ": cut to its whole frames";
    }
}

}  // namespace
