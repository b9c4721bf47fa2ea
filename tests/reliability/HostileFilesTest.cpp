// Broken clip and music files through the real module: each one is "Failed
// to load" or "Couldn't play" (a file cut short or claiming more than it
// holds is what it holds), leaves every other definition, clip and track
// as it was, and costs no more memory than the file's real content.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/SoundFileReader.h"
#include "sound/client/ClientTestFixture.h"
#include "HostileFiles.h"
#include "support/SoundScripts.h"

namespace reliability {
namespace {

using hxtest::Key;
using hxtest::ListKey;

// What a 2 GiB claim would have cost is far above this; decoding the real
// content of the test files costs a few MiB.
constexpr long kMemoryMarginMiB = 256;

// Music streams: a file whose header claims more than it holds, or that is
// cut after its header, opens and plays what is there, then stops.
bool PlaysWhatItHolds(const std::string& stem) {
    for (const char* name : {"data-cut-wav", "data-cut-flac", "huge-size-wav", "huge-count-flac"})
        if (stem == name) return true;
    return false;
}

// A clip is the whole frames its file holds: those files, a WAV cut short
// whose rate is absurd, and a FLAC cut in the middle when the cut leaves a
// whole frame (where it falls depends on the encoder), as the audio
// library's reader sees them.
bool LoadsWhatItHolds(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;  // a folder hangs the reader
    hx::audio::SoundFileReader reader;
    if (!reader.Open(path.c_str()) || reader.ChannelCount() == 0) return false;
    std::vector<std::int16_t> samples(std::min<std::uint64_t>(reader.SampleCount(), 1u << 20));
    return reader.Read(samples.data(), samples.size()) >= reader.ChannelCount();
}

std::string ClipName(const HostileFile& file) { return file.relative.substr(std::string("sound/").size()); }

class HostileFiles : public clienttest::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        host.SetConVar("suitvolume", 0.6f);
        client->HUD_Init();
        host.ClearPrints();
    }
    const hx::audio::MusicStream& Player(int track) const { return *impl->MusicTrack(track).player; }
    bool Playing(int track) const { return Player(track).IsPlaying(); }
    void Frame(float dt) {
        host.AdvanceTime(dt);
        client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
};

TEST_F(HostileFiles, EveryBrokenClipFailsToLoadAndNothingElseChanges) {
    std::vector<HostileFile> files = MakeHostileFiles(gameDir, "sound");
    ASSERT_FALSE(files.empty());
    for (const char* good : {"sound/good.wav", "sound/good.ogg", "sound/good.flac"})
        ASSERT_TRUE(MakeGoodClip(GamePath(good), 2.0)) << good;

    hxtest::SoundScript script;
    script.Definition("good", Key("clip", "good.wav"));
    for (std::size_t i = 0; i < files.size(); ++i)
        script.Definition("bad" + std::to_string(i), Key("clip", ClipName(files[i])));
    script.Definition("mixed", ListKey("clips", {"good.ogg", ClipName(files[0]), "good.flac"}));
    script.Definition("after", Key("clip", "good.flac"));
    ASSERT_TRUE(WriteBytes(GamePath("scripts/sounds.txt"),
                           [&] { std::string t = script.Text(); return std::vector<std::uint8_t>(t.begin(), t.end()); }()));

    std::vector<std::string> expected;
    for (const HostileFile& file : files)
        if (!LoadsWhatItHolds(GamePath(file.relative)))
            expected.push_back("Failed to load: " + GamePath(file.relative) + "\n");
    ASSERT_FALSE(LoadsWhatItHolds(GamePath(files[0].relative)));
    expected.push_back("Failed to load: " + GamePath(files[0].relative) + "\n");  // in the list

    const long before = PeakResidentMiB();
    client->LoadScripts(false);
    EXPECT_LT(PeakResidentMiB() - before, kMemoryMarginMiB) << "a header's claim was trusted";
    EXPECT_EQ(host.Prints(), expected);
    EXPECT_TRUE(host.AltPrints().empty());

    // Every definition is stored; the broken ones simply have no clip.
    const auto& definitions = impl->Definitions();
    ASSERT_EQ(definitions.size(), files.size() + 3);
    int heldPart = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const hx::SoundDefinition& bad = *definitions.at(static_cast<SoundIndex>(i + 1));
        EXPECT_TRUE(bad.clips.empty()) << files[i].what;
        if (!LoadsWhatItHolds(GamePath(files[i].relative))) {
            EXPECT_EQ(bad.clip, nullptr) << files[i].what;
            continue;
        }
        // At most the whole 1-second source: what the file holds.
        const std::string stem = std::filesystem::path(files[i].relative).stem().string();
        heldPart += stem == "data-cut-wav" || stem == "huge-size-wav" || stem == "huge-rate-wav" ||
                    stem == "huge-count-flac";
        ASSERT_NE(bad.clip, nullptr) << files[i].what;
        EXPECT_GT(bad.clip->buffer.SampleCount(), 0u) << files[i].what;
        EXPECT_LE(bad.clip->buffer.SampleCount(), 22050u) << files[i].what;
    }
    EXPECT_EQ(heldPart, 4);  // at least the WAV cut in the middle and the three huge claims
    const hx::SoundDefinition& mixed = *definitions.at(static_cast<SoundIndex>(files.size() + 1));
    ASSERT_EQ(mixed.clips.size(), 2u);
    EXPECT_EQ(mixed.clips[0]->name, "good.ogg");
    EXPECT_EQ(mixed.clips[1]->name, "good.flac");
    ASSERT_NE(definitions.at(0)->clip, nullptr);
    EXPECT_EQ(definitions.at(0)->clip->buffer.SampleCount(), 44100u);
    ASSERT_NE(definitions.at(static_cast<SoundIndex>(files.size() + 2))->clip, nullptr);

    // Broken definitions play nothing, quietly; the good ones still play.
    host.ClearPrints();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!LoadsWhatItHolds(GamePath(files[i].relative))) client->PlaySoundByIndex(static_cast<SoundIndex>(i + 1), 0, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 0);
    client->PlaySound("good", 0, 0, 0, 0, false);
    client->PlaySound("mixed", 0, 0, 0, 0, false);
    client->PlaySound("after", 0, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 3);
    EXPECT_TRUE(host.AllPrints().empty()) << host.AllPrints();

    // Nothing broken was cached: a forced reload tries every file again.
    client->LoadScripts(true);
    EXPECT_EQ(host.Prints(), expected);
}

TEST_F(HostileFiles, BrokenMusicCannotPlayAndTheTrackPlayingGoesOn) {
    std::vector<HostileFile> files = MakeHostileFiles(gameDir, "sound/music");
    ASSERT_FALSE(files.empty());
    ASSERT_TRUE(MakeAudio("sound/music/good.wav", 10.0f));
    client->PlayMusic("good", true);
    ASSERT_TRUE(Playing(0));
    const hx::MusicTrackState trackBefore = impl->MusicTrack(0);

    for (HostileFile file : files) {
        namespace fs = std::filesystem;
        std::string stem = fs::path(file.relative).stem().string();
        if (PlaysWhatItHolds(stem)) continue;  // the next test
        if (fs::path(file.relative).extension() == ".ogg") {
            // Music is looked for as .flac, .mp3 and .wav; the content decides the format.
            std::string renamed = fs::path(file.relative).replace_extension(".wav").string();
            fs::rename(GamePath(file.relative), GamePath(renamed));
            file.relative = renamed;
        }
        host.ClearPrints();
        const long before = PeakResidentMiB();
        client->PlayMusic(stem.c_str(), false);
        EXPECT_LT(PeakResidentMiB() - before, kMemoryMarginMiB) << file.what;
        if (fs::is_directory(GamePath(file.relative)))  // the host counts no directory as a file
            EXPECT_EQ(host.Prints(), (std::vector<std::string>{"cannot find any music matching sound/music/" + stem +
                                                               " (tried sound/music/" + stem + ".flac, .mp3, .wav)\n"}));
        else
            EXPECT_EQ(host.Prints(), (std::vector<std::string>{"Couldn't play " + GamePath(file.relative) + "\n"}))
                << file.what;
        EXPECT_TRUE(Playing(0)) << file.what;
        EXPECT_FALSE(Playing(1)) << file.what;
        EXPECT_EQ(impl->MusicTrack(0).fade, trackBefore.fade) << file.what;
        EXPECT_EQ(impl->MusicTrack(0).goalVolume, trackBefore.goalVolume) << file.what;
        Frame(0.1f);
    }
}

TEST_F(HostileFiles, MusicThatClaimsMoreThanItHoldsPlaysWhatItHoldsAndStops) {
    std::vector<HostileFile> files = MakeHostileFiles(gameDir, "sound/music");
    ASSERT_FALSE(files.empty());
    int played = 0;
    for (const HostileFile& file : files) {
        std::string stem = std::filesystem::path(file.relative).stem().string();
        if (!PlaysWhatItHolds(stem)) continue;
        ++played;
        host.ClearPrints();
        const long before = PeakResidentMiB();
        client->PlayMusic(stem.c_str(), false);
        EXPECT_LT(PeakResidentMiB() - before, kMemoryMarginMiB) << file.what;
        ASSERT_EQ(host.Prints(),
                  (std::vector<std::string>{"Playing music " + GamePath(file.relative) + " on track: 0\n"}))
            << file.what;
        // At most the one second of tone the file was made from, in real time.
        for (int i = 0; i < 80 && Playing(0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            Frame(0.025f);
        }
        EXPECT_FALSE(Playing(0)) << file.what;
        Frame(0.025f);
        EXPECT_EQ(impl->MusicTrack(0).fade, 0) << file.what;
    }
    EXPECT_EQ(played, 4);
}

}  // namespace
}  // namespace reliability
