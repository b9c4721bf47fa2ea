// Decoding a clip file in steps: a header that lies about its length costs
// no more than one step's array, a real file decodes to what the audio
// library's own load gives, and one that ends before its header says is the
// samples it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "audio/ClipDecoder.h"
#include "audio/SampleBuffer.h"
#include "audio/SoundFileReader.h"
#include "support/AudioFiles.h"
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

TEST(ClipDecoder, AHeaderClaimingGigabytesCostsOneStepAndGivesWhatIsThere) {
    const std::string path = hxtest::ScratchDir("clip-decoder") + "/huge.wav";
    WriteWav(path, 8, 0x7FFFFFF0u);
    hx::audio::ClipFile file;
    ASSERT_TRUE(file.Open(path));
    hx::audio::DecodedSamples decoded;
    EXPECT_TRUE(file.Decode(decoded));
    EXPECT_EQ(decoded.samples.size(), 8u);
    EXPECT_LT(decoded.samples.capacity(), 2 * kStep);  // the first step and the next try
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The page checksum of Ogg: CRC-32, polynomial 0x04C11DB7, not reflected.
std::uint32_t OggChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Raises the granule position of an Ogg stream's last page by extra samples
// (so the stream claims more than its packets hold) and re-signs the page.
bool ClaimMoreInLastOggPage(const std::string& path, std::uint64_t extra) {
    std::vector<std::uint8_t> bytes = ReadAll(path);
    std::size_t page = 0, last = std::string::npos;
    while (page + 27 <= bytes.size() && std::memcmp(&bytes[page], "OggS", 4) == 0) {
        const std::size_t segments = bytes[page + 26];
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments && page + 27 + i < bytes.size(); ++i) size += bytes[page + 27 + i];
        last = page;
        page += size;
    }
    if (last == std::string::npos || page != bytes.size()) return false;
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | bytes[last + 6 + static_cast<std::size_t>(i)];
    granule += extra;
    for (int i = 0; i < 8; ++i) bytes[last + 6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(granule >> (8 * i));
    for (int i = 0; i < 4; ++i) bytes[last + 22 + static_cast<std::size_t>(i)] = 0;
    const std::uint32_t crc = OggChecksum(&bytes[last], bytes.size() - last);
    for (int i = 0; i < 4; ++i) bytes[last + 22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    WriteAll(path, bytes);
    return true;
}

// Rewrites the 36-bit sample count of a FLAC file's stream information.
bool SetFlacSampleCount(const std::string& path, std::uint64_t count) {
    std::vector<std::uint8_t> bytes = ReadAll(path);
    if (bytes.size() < 26 || std::memcmp(bytes.data(), "fLaC", 4) != 0) return false;
    bytes[21] = static_cast<std::uint8_t>((bytes[21] & 0xF0) | ((count >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
    WriteAll(path, bytes);
    return true;
}

std::vector<std::int16_t> WholeFile(const std::string& path) {
    hx::audio::SampleBuffer whole;
    EXPECT_TRUE(whole.LoadFromFile(path.c_str())) << path;
    return whole.Samples();
}

// A stream that yields fewer samples than its header claims decodes to the
// whole frames it holds: exactly the first samples of the intact file.
TEST(ClipDecoder, AStreamEndingBeforeItsClaimIsTheFramesItHolds) {
    const std::string dir = hxtest::ScratchDir("clip-decoder-short");
    struct Case {
        const char* name;
        hxtest::Tone tone;
        std::function<bool(const std::string&)> shorten;  // the intact file into one that claims more
        std::size_t frames;                               // what is there after it
    };
    const auto cutAfter = [](std::size_t bytes) {
        return [bytes](const std::string& path) {
            std::vector<std::uint8_t> all = ReadAll(path);
            if (all.size() <= bytes) return false;
            all.resize(bytes);
            WriteAll(path, all);
            return true;
        };
    };
    const Case cases[] = {
        // Header 4,410 frames, 236 present.
        {"cut.wav", {hxtest::AudioFormat::Wav, 1, 44100, 0.1, 500}, cutAfter(44 + 236 * 2), 236},
        // Stereo cut inside a frame: the half frame goes.
        {"cut-stereo.wav", {hxtest::AudioFormat::Wav, 2, 22050, 0.1, 700}, cutAfter(44 + 100 * 4 + 2), 100},
        {"long-claim.flac", {hxtest::AudioFormat::Flac, 1, 22050, 0.2, 300},
         [](const std::string& path) { return SetFlacSampleCount(path, 4410 + 13); }, 4410},
        // The last page claims more than its packets hold: beyond what the
        // encoder's padding of the last block covers.
        {"long-claim.ogg", {hxtest::AudioFormat::Ogg, 2, 44100, 2.0, 900},
         [](const std::string& path) { return ClaimMoreInLastOggPage(path, 4096); }, 88200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(hxtest::MakeTone(path, c.tone));
        const std::vector<std::int16_t> intact = WholeFile(path);
        const std::size_t channels = static_cast<std::size_t>(c.tone.channels);
        ASSERT_GE(intact.size(), c.frames * channels);
        ASSERT_TRUE(c.shorten(path));
        hx::audio::ClipFile file;
        ASSERT_TRUE(file.Open(path));
        hx::audio::DecodedSamples decoded;
        ASSERT_TRUE(file.Decode(decoded));
        const auto end = intact.begin() + static_cast<std::ptrdiff_t>(c.frames * channels);
        if (c.tone.format == hxtest::AudioFormat::Ogg) {
            // The padding the intact file's end hid comes out too, and no more.
            ASSERT_GE(decoded.samples.size(), c.frames * channels);
            EXPECT_LT(decoded.samples.size(), (c.frames + 4096) * channels);
            EXPECT_EQ(decoded.samples.size() % channels, 0u);
            EXPECT_TRUE(std::equal(intact.begin(), end, decoded.samples.begin()));
        } else {
            EXPECT_EQ(decoded.samples, std::vector<std::int16_t>(intact.begin(), end));
        }
        EXPECT_EQ(decoded.channelCount, channels);
        // The audio library's own load refuses each of them whole.
        hx::audio::SampleBuffer whole;
        EXPECT_FALSE(whole.LoadFromFile(path.c_str()));
    }
}

// The audio library's FLAC reader aborts the process on samples of any
// size but 8, 16, 24 and 32 bits: such a file is not opened at all.
TEST(ClipDecoder, FlacOfOtherSampleSizesIsNotOpened) {
    const std::string dir = hxtest::ScratchDir("clip-decoder-flac-bits");
    std::vector<std::string> refused;
    // The stream information's sample size set to 12 and 20 bits (frames as they were).
    for (unsigned bits : {12u, 20u}) {
        const std::string path = dir + "/info" + std::to_string(bits) + ".flac";
        ASSERT_TRUE(hxtest::MakeTone(path, {hxtest::AudioFormat::Flac, 1, 22050, 0.1, 500}));
        std::vector<std::uint8_t> bytes = ReadAll(path);
        bytes[20] = static_cast<std::uint8_t>((bytes[20] & 0xFE) | ((bits - 1) >> 4));
        bytes[21] = static_cast<std::uint8_t>((bytes[21] & 0x0F) | (((bits - 1) & 0x0F) << 4));
        WriteAll(path, bytes);
        refused.push_back(path);
    }
#if !defined(_WIN32)
    // A real 20-bit FLAC, encoded by flac from a WAV whose samples have 20
    // valid bits in 24-bit containers.
    const std::string wav = dir + "/twenty.wav", flac = dir + "/twenty.flac";
    ASSERT_TRUE(hxtest::MakeTone(wav, {hxtest::AudioFormat::Wav, 1, 22050, 0.1, 500}));
    std::vector<std::uint8_t> pcm16 = ReadAll(wav), out;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t frames = static_cast<std::uint32_t>((pcm16.size() - 44) / 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(60 + frames * 3, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(40, 4), put(0xFFFE, 2), put(1, 2), put(22050, 4), put(22050 * 3, 4), put(3, 2), put(24, 2);
    put(22, 2), put(20, 2), put(4, 4);  // extension size, valid bits, channel mask
    put(1, 4), put(0, 2), put(0x10, 2), put(0xAA000080u, 4), put(0x719B3800u, 4);  // the PCM subformat
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(frames * 3, 4);
    for (std::uint32_t i = 0; i < frames; ++i) out.insert(out.end(), {0, pcm16[44 + 2 * i], pcm16[45 + 2 * i]});
    if (out.size() % 2) {  // a chunk of odd size is padded, and the padding counted
        out.push_back(0);
        const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    }
    WriteAll(wav, out);
    ASSERT_EQ(std::system(("flac --silent -f -o '" + flac + "' '" + wav + "' 2>/dev/null").c_str()), 0);
    const std::vector<std::uint8_t> made = ReadAll(flac);
    ASSERT_EQ(((made.at(20) & 1) << 4 | made.at(21) >> 4) + 1, 20);  // as made
    refused.push_back(flac);
#endif
    for (const std::string& path : refused) {
        hx::audio::ClipFile file;
        EXPECT_FALSE(file.Open(path)) << path;
        hx::audio::SoundFileReader reader;
        EXPECT_FALSE(reader.Open(path.c_str())) << path;
    }
}

// Nothing decodes from a header alone: that is still a failure.
TEST(ClipDecoder, AFileWithNoWholeFrameFails) {
    const std::string path = hxtest::ScratchDir("clip-decoder-empty") + "/half.wav";
    ASSERT_TRUE(hxtest::MakeTone(path, {hxtest::AudioFormat::Wav, 2, 22050, 0.1, 700}));
    std::vector<std::uint8_t> bytes = ReadAll(path);
    bytes.resize(44 + 2);  // half of the first frame
    WriteAll(path, bytes);
    hx::audio::ClipFile file;
    ASSERT_TRUE(file.Open(path));
    hx::audio::DecodedSamples decoded;
    EXPECT_FALSE(file.Decode(decoded));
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
        EXPECT_EQ(decoded.samples, whole.Samples())
            << frames;
        EXPECT_EQ(decoded.channelCount, 1u);
        EXPECT_EQ(decoded.sampleRate, 22050u);
    }
}

}  // namespace
