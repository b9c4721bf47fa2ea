// Clip files are decoded once per full path for the life of the module; each
// clip still holds its own copy of the samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SampleBuffer.h"
#include "support/SoundClientFixture.h"

namespace {

using hxtest::Key;
using hxtest::SoundScript;

std::vector<std::int16_t> Samples(const hx::audio::SampleBuffer& buffer) {
    return std::vector<std::int16_t>(buffer.Samples(), buffer.Samples() + buffer.SampleCount());
}

// The audio library's own decoding of the whole file, for comparison.
std::vector<std::int16_t> DecodeFile(const std::string& path) {
    hx::audio::SampleBuffer buffer;
    EXPECT_TRUE(buffer.LoadFromFile(path.c_str())) << path;
    return Samples(buffer);
}

// Rewrites the sample count in a FLAC file's stream information (36 bits that
// end at byte 26), leaving the audio frames as they are.
bool SetFlacSampleCount(const std::string& path, std::uint32_t count) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    char header[26];
    if (!file.read(header, sizeof header) || std::string(header, 4) != "fLaC") return false;
    header[21] = static_cast<char>(header[21] & 0xF0);
    for (int i = 0; i < 4; ++i) header[22 + i] = static_cast<char>(count >> (24 - 8 * i));
    file.seekp(0);
    return static_cast<bool>(file.write(header, sizeof header));
}

class SoundClipCache : public hxtest::SoundClientTest {
protected:
    SoundClipCache() : SoundClientTest("sound-clip-cache") {}
    std::size_t CacheSize() const { return hx::g_SoundBufferCache.Get().Size(); }
};

TEST_F(SoundClipCache, AFileIsDecodedOnceEvenAfterItChangesOnDisk) {
    ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
    const std::vector<std::int16_t> first = DecodeFile(game.ClipPath("misc/talk.wav"));
    Load(SoundScript().Definition("one").Definition("two", Key("clip", "misc/talk.wav")).Text());
    ASSERT_NE(At(0).clip, nullptr);
    ASSERT_NE(At(1).clip, nullptr);
    EXPECT_NE(At(0).clip.get(), At(1).clip.get());
    EXPECT_NE(At(0).clip->buffer.Samples(), At(1).clip->buffer.Samples());  // own copies
    EXPECT_EQ(Samples(At(0).clip->buffer), first);
    EXPECT_EQ(Samples(At(1).clip->buffer), first);
    EXPECT_EQ(CacheSize(), 1u);

    ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 2, 44100, 0.2, 900}));
    ASSERT_NE(DecodeFile(game.ClipPath("misc/talk.wav")), first);
    game.Write("scripts/later.txt", SoundScript().Definition("three").Text());
    sound()->AddScript("scripts/later.txt");
    sound()->LoadScripts(false);
    ASSERT_EQ(Definitions().size(), 3u);
    EXPECT_EQ(Samples(At(2).clip->buffer), first);
    sound()->LoadScripts(true);
    ASSERT_EQ(Definitions().size(), 3u);
    for (SoundIndex i = 0; i < 3; ++i) {
        ASSERT_NE(At(i).clip, nullptr);
        EXPECT_EQ(Samples(At(i).clip->buffer), first) << i;
        EXPECT_EQ(At(i).clip->buffer.ChannelCount(), 1u);
    }
    EXPECT_EQ(CacheSize(), 1u);
    EXPECT_TRUE(host().Prints().empty());
}

TEST_F(SoundClipCache, PathsDifferingInLetterCaseAreTwoEntries) {
    ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
    ASSERT_TRUE(game.Tone("Misc/Talk.wav", {hxtest::AudioFormat::Flac, 1, 22050, 0.07, 800}));
    Load(SoundScript().Definition("lower").Definition("upper", Key("clip", "Misc/Talk.wav")).Text());
    EXPECT_EQ(CacheSize(), 2u);
    EXPECT_EQ(Samples(At(0).clip->buffer), DecodeFile(game.ClipPath("misc/talk.wav")));
    EXPECT_EQ(Samples(At(1).clip->buffer), DecodeFile(game.ClipPath("Misc/Talk.wav")));
    EXPECT_EQ(At(1).clip->name, "Misc/Talk.wav");
}

TEST_F(SoundClipCache, AFailedFileIsTriedAgainAtEveryReference) {
    Load(SoundScript().Definition("a", Key("clip", "late.wav")).Definition("b", Key("clip", "late.wav")).Text());
    const std::string failed = "Failed to load: " + game.ClipPath("late.wav") + "\n";
    EXPECT_EQ(host().Prints(), (std::vector<std::string>{failed, failed}));
    EXPECT_EQ(At(0).clip, nullptr);
    EXPECT_EQ(CacheSize(), 0u);

    ASSERT_TRUE(game.Tone("late.wav"));
    host().ClearPrints();
    sound()->LoadScripts(true);
    EXPECT_TRUE(host().Prints().empty());
    ASSERT_NE(At(0).clip, nullptr);
    ASSERT_NE(At(1).clip, nullptr);
    EXPECT_EQ(CacheSize(), 1u);
}

TEST_F(SoundClipCache, AHeaderClaimingFewerSamplesThanTheFileHoldsLoadsTheClaimedOnes) {
    ASSERT_TRUE(game.Tone("long.flac", {hxtest::AudioFormat::Flac, 1, 22050, 0.1, 440}));
    ASSERT_TRUE(SetFlacSampleCount(game.ClipPath("long.flac"), 1000));
    const std::vector<std::int16_t> claimed = DecodeFile(game.ClipPath("long.flac"));
    ASSERT_EQ(claimed.size(), 1000u);  // the audio library reads this file
    Load(SoundScript().Definition("short", Key("clip", "long.flac")).Text());
    EXPECT_TRUE(host().Prints().empty());
    ASSERT_NE(At(0).clip, nullptr);
    EXPECT_EQ(Samples(At(0).clip->buffer), claimed);
}

TEST_F(SoundClipCache, FullPathsAreCutTo255Characters) {
    const std::string prefix = game.Path() + "/sound/";
    ASSERT_LT(prefix.size(), 200u);
    const std::string cutName = std::string(255 - prefix.size(), 'n');
    ASSERT_TRUE(game.Tone(cutName));
    // Two long names that agree up to the cut both open the file at the cut path.
    Load(SoundScript()
             .Definition("long1", Key("clip", cutName + "-first.wav"))
             .Definition("long2", Key("clip", cutName + "-second.wav"))
             .Definition("missing", Key("clip", std::string(300, 'm')))
             .Text());
    ASSERT_NE(At(0).clip, nullptr);
    ASSERT_NE(At(1).clip, nullptr);
    EXPECT_EQ(At(0).clip->name, cutName + "-first.wav");
    EXPECT_EQ(CacheSize(), 1u);
    const std::string cutMissing = (prefix + std::string(300, 'm')).substr(0, 255);
    EXPECT_EQ(host().Prints(), std::vector<std::string>{"Failed to load: " + cutMissing + "\n"});
}

}  // namespace
