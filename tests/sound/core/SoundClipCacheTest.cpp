// Clip files are decoded once per full path for the life of the module, and
// every clip of a file shares those samples with the cache; files are decoded
// on worker threads while the definitions are parsed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "audio/Device.h"
#include "audio/ReadBack.h"
#include "audio/SampleBuffer.h"
#include "audio/Voice.h"
#include "platform/Platform.h"
#include "sound/client/MusicTracks.h"
#include "sound/core/ClipDecodeAhead.h"
#include "sound/core/LoadClip.h"
#include "sound/core/SoundScripts.h"
#include "support/SoundClientFixture.h"

namespace {

using hxtest::Key;
using hxtest::ListKey;
using hxtest::SoundScript;

std::vector<std::int16_t> Samples(const hx::audio::SampleBuffer& buffer) {
    return buffer.Samples();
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

std::size_t CacheSize() { return hx::g_SoundBufferCache.Get().Size(); }

class SoundClipCache : public hxtest::SoundClientTest {
protected:
    SoundClipCache() : SoundClientTest("sound-clip-cache") {}
};

TEST_F(SoundClipCache, AFileIsDecodedOnceEvenAfterItChangesOnDisk) {
    ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
    const std::vector<std::int16_t> first = DecodeFile(game.ClipPath("misc/talk.wav"));
    Load(SoundScript().Definition("one").Definition("two", Key("clip", "misc/talk.wav")).Text());
    ASSERT_NE(At(0).clip, nullptr);
    ASSERT_NE(At(1).clip, nullptr);
    EXPECT_NE(At(0).clip.get(), At(1).clip.get());
    // One set of samples for the file, the default clip's too, held by the cache.
    EXPECT_TRUE(At(0).clip->buffer.SharesSamplesWith(At(1).clip->buffer));
    EXPECT_EQ(At(0).clip->buffer.Samples(), At(1).clip->buffer.Samples());
    EXPECT_TRUE(hx::g_SoundBufferCache.Get().Find(game.ClipPath("misc/talk.wav"))->SharesSamplesWith(At(0).clip->buffer));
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

// Everything a load leaves that a game could see: the console, the audio
// library's own messages, which files are cached, and every definition's
// clips (names, in their fields, with their samples).
struct LoadOutcome {
    std::vector<std::string> prints;
    std::string audioMessages;
    std::vector<std::string> cached;
    std::vector<std::string> clips;
    bool operator==(const LoadOutcome&) const = default;
};

std::string Describe(const hx::SoundClip* clip) {
    if (!clip) return "-";
    const hx::audio::SampleBuffer& b = clip->buffer;
    const std::vector<std::int16_t> samples = b.Samples();
    std::string_view bytes(reinterpret_cast<const char*>(samples.data()),
                           b.SampleCount() * sizeof(std::int16_t));
    return clip->name + ":" + std::to_string(b.ChannelCount()) + ":" +
           std::to_string(b.SampleRate()) + ":" + std::to_string(b.SampleCount()) + ":" +
           std::to_string(std::hash<std::string_view>()(bytes));
}

std::string Describe(const hx::SoundDefinition& d) {
    std::string text = d.name + " near " + Describe(d.clip.get());
    for (auto* list : {&d.clips, &d.clips_local, &d.clips_far}) {
        text += " [";
        for (const auto& clip : *list) text += Describe(clip.get()) + " ";
        text += "]";
    }
    return text + " local " + Describe(d.clip_local.get()) + " far " + Describe(d.clip_far.get());
}

class ClipLoading : public hxtest::SoundClientTest {
protected:
    ClipLoading() : SoundClientTest("clip-loading") {}

    void TearDown() override {
        SoundClientTest::TearDown();
        hx::client::DestroyMusicPlayers();
    }

    // Files of every kind a game may name: good ones in the three formats,
    // mono and stereo, one holding fewer samples than its header claims, and
    // ones that fail in each way (missing, a folder, unreadable).
    std::vector<std::string> MakeFiles() {
        std::vector<std::string> names;
        const char* extensions[] = {".wav", ".flac", ".ogg"};
        for (int i = 0; i < 18; ++i) {
            // Long enough that four workers start (one per 16 KiB queued).
            hxtest::Tone tone{static_cast<hxtest::AudioFormat>(i % 3), i % 4 == 0 ? 2 : 1, 22050,
                              0.2 + 0.05 * (i % 5), 300.0 + 40.0 * i};
            names.push_back("fx/clip" + std::to_string(i) + extensions[i % 3]);
            EXPECT_TRUE(game.Tone(names.back(), tone));
        }
        EXPECT_TRUE(game.Tone("misc/talk.wav"));
        EXPECT_TRUE(hxtest::MakeCorrupt(game.ClipPath("bad/corrupt.wav")));
        std::filesystem::create_directories(game.ClipPath("bad/folder.wav"));
        EXPECT_TRUE(game.Tone("bad/short.flac", {hxtest::AudioFormat::Flac, 1, 22050, 0.05, 500}));
        EXPECT_TRUE(SetFlacSampleCount(game.ClipPath("bad/short.flac"), 200000));
        for (const char* bad : {"bad/missing.wav", "bad/corrupt.wav", "bad/folder.wav", "bad/short.flac", ""})
            names.push_back(bad);
        return names;
    }

    // A main script and an added one naming the files in a fixed jumble:
    // lists, single clips, local and far variants, failures twice over, the
    // default clip, and files the added script shares with the main one.
    void WriteScripts(const std::vector<std::string>& names) {
        auto name = [&](int k) { return names[static_cast<std::size_t>(k) % names.size()]; };
        SoundScript main;
        for (int i = 0; i < 60; ++i) {
            std::string keys;
            if (i % 7 == 0) {
            } else if (i % 3 == 0) {
                keys = ListKey("clips", {name(i * 5), name(i * 5 + 3), name(i * 11)});
            } else {
                keys = Key("clip", name(i * 13));
            }
            if (i % 4 == 1) keys += " " + Key("clip_local", name(i * 3 + 1));
            if (i % 5 == 2) keys += " " + ListKey("clips_far", {name(i + 2), name(i * 7)});
            main.Definition("main" + std::to_string(i), keys);
        }
        game.Write("scripts/sounds.txt", main.Text());
        SoundScript added;
        for (int i = 0; i < 20; ++i)
            added.Definition("added" + std::to_string(i),
                             ListKey("clips", {name(i * 17 + 4), name(20 + i % 5)}));
        game.Write("scripts/added.txt", added.Text());
    }

    // One load through the definition parse with a loader of the given
    // threads, from an empty cache unless told to keep it; workers tells how
    // many it started.
    LoadOutcome LoadWith(unsigned threads, const std::vector<std::string>& names,
                         unsigned* workers = nullptr, bool keepCache = false) {
        if (!keepCache) hx::g_SoundBufferCache.Construct();
        host().ClearPrints();
        std::ostringstream audioMessages;
        std::streambuf* previous = hx::audio::RedirectLibraryMessages(audioMessages.rdbuf());
        std::vector<std::unique_ptr<hx::SoundDefinition>> definitions;
        {
            hx::AddedScripts scripts;
            scripts.Add("scripts/added.txt");
            hx::ScriptWalkOptions options;
            options.keepAttenuations = true;
            const auto symbols = hx::DefinitionKeySymbols::Intern();
            hx::ClipLoader clips(threads);
            hx::WalkSoundScripts(scripts, options, [&](SoundIndex, hx::KeyValues* node, hx::KeyValues* attn) {
                definitions.push_back(hx::BuildSoundDefinition(node, attn, symbols, clips));
            });
            if (workers) *workers = clips.DecodeWorkers();
        }
        hx::audio::RedirectLibraryMessages(previous);
        LoadOutcome outcome{host().Prints(), audioMessages.str(), {}, {}};
        for (const std::string& clip : names)
            if (hx::g_SoundBufferCache.Get().Find(game.ClipPath(clip))) outcome.cached.push_back(clip);
        for (const auto& definition : definitions) outcome.clips.push_back(Describe(*definition));
        return outcome;
    }
};

TEST_F(ClipLoading, DecodingAheadOnWorkersLoadsExactlyWhatOneThreadLoads) {
    const std::vector<std::string> names = MakeFiles();
    WriteScripts(names);
    const LoadOutcome serial = LoadWith(0, names);
    ASSERT_EQ(serial.clips.size(), 80u);
    // The failures are there to be matched: each is printed at each reference.
    ASSERT_GT(serial.prints.size(), 10u);
    EXPECT_NE(serial.audioMessages.find("Failed to open WAV sound file"), std::string::npos);
    // Every good file, and the FLAC that holds fewer samples than it claims.
    EXPECT_EQ(serial.cached.size(), 19u);

    // An opener alone (the loading thread decodes), one decoder, several.
    for (unsigned threads : {1u, 2u, 4u, 4u, 4u}) {
        unsigned workers = 0;
        const LoadOutcome ahead = LoadWith(threads, names, &workers);
        EXPECT_EQ(workers, threads);
        EXPECT_EQ(ahead.prints, serial.prints) << threads;
        EXPECT_EQ(ahead.audioMessages, serial.audioMessages) << threads;
        EXPECT_EQ(ahead.cached, serial.cached) << threads;
        EXPECT_EQ(ahead.clips, serial.clips) << threads;
    }

    // The client's own load decodes ahead with this machine's threads.
    hx::g_SoundBufferCache.Construct();
    host().ClearPrints();
    sound()->AddScript("scripts/added.txt");
    std::ostringstream audioMessages;
    std::streambuf* previous = hx::audio::RedirectLibraryMessages(audioMessages.rdbuf());
    sound()->LoadScripts(true);
    hx::audio::RedirectLibraryMessages(previous);
    EXPECT_EQ(host().Prints(), serial.prints);
    EXPECT_EQ(audioMessages.str(), serial.audioMessages);
    std::vector<std::string> clips;
    for (const auto& [index, definition] : Definitions()) clips.push_back(Describe(*definition));
    EXPECT_EQ(clips, serial.clips);
}

// A reload finds its good files cached and queues only what failed before:
// missing paths and folders are not queued at all, and a ahead small broken
// files start no thread.
TEST_F(ClipLoading, AReloadOfFilesThatFailedStartsNoWorker) {
    std::vector<std::string> names = MakeFiles();
    WriteScripts(names);
    LoadWith(4, names);  // the good files are cached now
    host().ClearPrints();
    unsigned workers = 99;
    const LoadOutcome reload = LoadWith(4, names, &workers, true);
    EXPECT_EQ(workers, 0u);
    // Still every failure printed at each reference, as the first load did.
    EXPECT_EQ(reload.prints, LoadWith(0, names).prints);
}

// One worker per 16 KiB of files queued, topped up as more are queued, never
// more than asked for; a missing path or a folder is not queued.
TEST_F(ClipLoading, WorkersStartForEnoughToDecode) {
    std::filesystem::create_directories(game.ClipPath("bad/folder.wav"));
    hx::ClipDecodeAhead ahead(4);
    for (int i = 0; i < 2; ++i) {
        const std::string name = "ahead/ten" + std::to_string(i) + ".wav";
        ASSERT_TRUE(game.Tone(name, {hxtest::AudioFormat::Wav, 1, 22050, 0.23, 500.0 + i}));
        ahead.Queue(game.ClipPath(name));
    }
    ahead.Queue(game.ClipPath("bad/missing.wav"));
    ahead.Queue(game.ClipPath("bad/folder.wav"));
    ahead.Start();
    EXPECT_EQ(ahead.Workers(), 1u);
    for (int i = 2; i < 12; ++i) {
        const std::string name = "ahead/ten" + std::to_string(i) + ".wav";
        ASSERT_TRUE(game.Tone(name, {hxtest::AudioFormat::Wav, 1, 22050, 0.23, 500.0 + i}));
        ahead.Queue(game.ClipPath(name));
    }
    ahead.Start();
    EXPECT_EQ(ahead.Workers(), 4u);
    hx::AheadClip decoded;
    EXPECT_FALSE(ahead.Take(game.ClipPath("bad/missing.wav"), decoded));
    EXPECT_FALSE(ahead.Take(game.ClipPath("bad/folder.wav"), decoded));
}

// With the device open, making a buffer prints nothing, so workers make it
// and free the decoded array at once; with none open, they leave it to the
// loading thread (opening the device may print).
TEST_F(ClipLoading, WorkersMakeTheBuffersWhenThatCannotPrint) {
    // Each file's samples as the audio library decodes them, taken before any
    // worker runs: decoding here opens the device while it does, which would
    // let a worker of the closed-device case make its buffer after all.
    std::vector<std::vector<std::int16_t>> wholes;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(game.Tone("made/" + std::to_string(i) + ".wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.5, 300.0 + i}));
        wholes.push_back(DecodeFile(game.ClipPath("made/" + std::to_string(i) + ".wav")));
    }
    for (bool deviceOpen : {false, true}) {
        SCOPED_TRACE(deviceOpen);
        std::optional<hx::audio::DeviceHold> device;
        if (deviceOpen) device.emplace();
        ASSERT_EQ(hx::audio::DeviceIsOpen(), deviceOpen);
        hx::ClipDecodeAhead ahead(2);
        for (int i = 0; i < 4; ++i) ahead.Queue(game.ClipPath("made/" + std::to_string(i) + ".wav"));
        ahead.Start();
        ASSERT_EQ(ahead.Workers(), 2u);
        for (int i = 0; i < 4; ++i) {
            const std::string path = game.ClipPath("made/" + std::to_string(i) + ".wav");
            hx::AheadClip clip;
            ASSERT_TRUE(ahead.Take(path, clip)) << i;
            const std::vector<std::int16_t>& whole = wholes[static_cast<std::size_t>(i)];
            if (!deviceOpen) {
                EXPECT_FALSE(clip.buffer.has_value());
                EXPECT_EQ(clip.decoded.samples, whole);
                continue;
            }
            ASSERT_TRUE(clip.buffer.has_value());
            EXPECT_TRUE(clip.decoded.samples.empty());
            EXPECT_EQ(clip.buffer->Samples(), whole);
        }
    }
}

#if defined(__linux__)
// A process held to a few processors (taskset, a container's quota of CPUs)
// sizes its decoding to those, not to the machine's count.
TEST(DecodeThreads, FollowTheProcessorsTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(hx::platform::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&all)));
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    for (std::size_t count = 1; count <= std::min<std::size_t>(2, cpus.size()); ++count) {
        cpu_set_t few;
        CPU_ZERO(&few);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &few);
        ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
        EXPECT_EQ(hx::platform::UsableProcessors(), count);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}
#endif

TEST_F(ClipLoading, DestroyingADefinitionStopsTheVoicesOfItsClipsAndNoOther) {
    ASSERT_TRUE(game.Tone("shared.wav", {hxtest::AudioFormat::Wav, 1, 22050, 2.0, 300}));
    ASSERT_TRUE(game.Tone("other.wav", {hxtest::AudioFormat::Wav, 1, 22050, 2.0, 500}));
    client->HUD_Init();
    const std::string looped = " " + Key("playlooped", "1");
    Load(SoundScript()
             .Definition("a", Key("clip", "shared.wav") + looped)
             .Definition("b", ListKey("clips", {"shared.wav"}) + looped)
             .Definition("c", Key("clip", "other.wav") + looped)
             .Text());
    ASSERT_TRUE(At(0).clip->buffer.SharesSamplesWith(At(1).clips[0]->buffer));
    for (SoundIndex index = 0; index < 3; ++index)
        sound()->PlaySoundByIndex(index, 0, 0, 0, static_cast<int>(index) + 1, false);
    auto voiceOf = [&](const hx::SoundClip& clip) -> const hx::audio::Voice* {
        for (int slot = 0; slot < client->Voices().Size(); ++slot)
            if (client->Voices().At(slot).Buffer() == &clip.buffer) return &client->Voices().At(slot);
        return nullptr;
    };
    const hx::audio::Voice* a = voiceOf(*At(0).clip);
    const hx::audio::Voice* b = voiceOf(*At(1).clips[0]);
    const hx::audio::Voice* c = voiceOf(*At(2).clip);
    ASSERT_TRUE(a && b && c);
    for (const hx::audio::Voice* voice : {a, b, c}) ASSERT_TRUE(voice->IsPlaying());

    // A definition replaced under its number: its voice stops and lets go of
    // the buffer, while the same file keeps playing for "b".
    game.Write("scripts/sounds.txt",
               SoundScript().Definition("a2", Key("clip", "other.wav")).Text());
    sound()->LoadScripts(false);
    EXPECT_EQ(At(0).name, "a2");
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->Buffer(), nullptr);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(b->Buffer(), &At(1).clips[0]->buffer);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(hx::audio::ReadSource(*a).buffer, 0u);  // detached in OpenAL too
    EXPECT_NE(hx::audio::ReadSource(*b).buffer, 0u);

    // A forced reload destroys them all.
    sound()->LoadScripts(true);
    for (int slot = 0; slot < client->Voices().Size(); ++slot) {
        EXPECT_FALSE(client->Voices().At(slot).IsPlaying());
        EXPECT_EQ(client->Voices().At(slot).Buffer(), nullptr);
    }
}

#if defined(__GLIBC__)
std::size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

// A file named by thousands of definitions is held once: what a reference
// adds is its clip record, not a copy of the samples (a 35 KB file, so a copy
// per reference would show as tens of kilobytes each).
TEST_F(ClipLoading, ReferencesToOneFileCostAFewHundredBytesEach) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "needs the C library's heap statistics";
#else
    {
        std::vector<char> probe(1 << 20, 1);
        std::size_t withProbe = HeapInUse();
        probe.clear();
        probe.shrink_to_fit();
        if (withProbe - HeapInUse() < (1u << 19)) GTEST_SKIP() << "heap statistics not kept here";
    }
    ASSERT_TRUE(game.Tone("one.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.8, 300}));
    Load(SoundScript().Definition("warm", Key("clip", "one.wav")).Text());  // decoded and cached

    constexpr int kDefinitions = 2000;
    constexpr int kListed = 8;
    auto script = [&](int listed) {
        SoundScript text;
        for (int i = 0; i < kDefinitions; ++i)
            text.Definition("d" + std::to_string(i),
                            listed ? ListKey("clips", std::vector<std::string>(listed, "one.wav"))
                                   : Key("clip", "one.wav"));
        return text.Text();
    };
    auto heapAfterLoading = [&](const std::string& text) {
        client = std::make_unique<hx::CSoundSystemClient>();
        std::size_t before = HeapInUse();
        Load(text);
        EXPECT_EQ(Definitions().size(), static_cast<std::size_t>(kDefinitions));
        return HeapInUse() - before;
    };
    const std::size_t single = heapAfterLoading(script(0));
    const std::size_t listed = heapAfterLoading(script(kListed));
    const double perDefinition = static_cast<double>(single) / kDefinitions;
    const double perReference =
        static_cast<double>(listed - single) / (kDefinitions * (kListed - 1));
    std::printf("heap per definition with one clip: %.0f bytes; per further reference: %.0f bytes\n",
                perDefinition, perReference);
    EXPECT_LT(perDefinition, 1024.0);
    EXPECT_LT(perReference, 256.0);
    EXPECT_EQ(CacheSize(), 1u);
#endif
}

}  // namespace
