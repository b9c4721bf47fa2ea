// The limits of the system, reached through the module as a game would reach
// them: from sound scripts, server commands and plays. Each behaves as its
// subsystem says, and nothing crashes or grows without bound.
#include <algorithm>
#include <string>
#include <vector>

#include "HostileFiles.h"
#include "sound/client/ClientTestFixture.h"
#include "support/SoundScripts.h"

namespace reliability {
namespace {

using hxtest::Key;
using hxtest::Quote;

class Limits : public clienttest::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        server = module.Server();
        server->Init();
        server->RegisterMessages();
        server->PrecacheSoundEvent();
        client->HUD_Init();
        ASSERT_TRUE(MakeGoodClip(GamePath("sound/misc/talk.wav"), 0.2));
        ASSERT_TRUE(MakeGoodClip(GamePath("sound/hum.wav"), 5.0));
        host.SetEntity(5, 100, 0, 0);
        host.ClearPrints();
    }
    void Write(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(WriteBytes(GamePath(relative), std::vector<std::uint8_t>(text.begin(), text.end())));
    }
    void LoadBoth(bool reload = true) {
        server->LoadScripts(reload);
        client->LoadScripts(reload);
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& print : host.Prints()) n += print.find(text) != std::string::npos;
        return n;
    }
    ISoundSystem* server = nullptr;
};

TEST_F(Limits, FullStringSpaceKeepsEveryNameItHasAndRefusesNewOnes) {
    // Two names first; then 140 names of 32,000 characters (more than the
    // 4 MiB the string space holds), and names ever shorter to fill what the
    // long ones leave: "late" then finds no room for its 8 bytes.
    hxtest::SoundScript script;
    script.Definition("early", Key("clip", "hum.wav")).Definition("Early.Two");
    int definitions = 2;
    auto fill = [&](int count, std::size_t length, char letter) {
        for (int i = 0; i < count; ++i, ++definitions) {
            std::string name = std::string(1, letter) + std::to_string(i);
            script.Definition(name + std::string(length - std::min(length, name.size()), letter));
        }
    };
    fill(140, 32000, 'n');
    fill(40, 1000, 'm');
    fill(40, 24, 's');
    fill(10, 2, 't');
    script.Definition("late", Key("clip", "hum.wav"));
    const SoundIndex late = static_cast<SoundIndex>(definitions++);
    Write("scripts/sounds.txt", script.Text());
    LoadBoth();
    EXPECT_GE(Count("Out of keyvalue string space"), 1) << "the space did not fill";

    // Names interned before are found on both sides, and play.
    EXPECT_EQ(server->GetSoundIndex("early"), 0u);
    EXPECT_EQ(client->GetSoundIndex("early"), 0u);
    EXPECT_EQ(server->GetSoundIndex("Early.Two"), 1u);
    EXPECT_EQ(client->GetSoundIndex("early.two"), 1u);
    // The refused name is refused on both sides alike, yet every definition
    // still counts, so both sides keep the same numbers.
    EXPECT_EQ(server->GetSoundIndex("late"), SOUND_INDEX_INVALID);
    EXPECT_EQ(client->GetSoundIndex("late"), SOUND_INDEX_INVALID);
    ASSERT_EQ(impl->Definitions().size(), static_cast<std::size_t>(definitions));
    EXPECT_TRUE(impl->Definitions().count(late));

    host.ClearPrints();
    client->PlaySound("early", 0, 0, 0, 0, false);
    server->PlaySound("early", 0, 0, 0, 5, false);
    host.Pump();
    EXPECT_EQ(PlayingVoiceCount(), 2);
    EXPECT_TRUE(host.AltPrints().empty());

    // Using the full space: a forced reload finds every name it had, and an
    // added script's new names are refused with the message while its
    // definitions are still numbered after the main script's.
    Write("scripts/more.txt", hxtest::SoundScript().Definition("brand.new").Definition("early").Text());
    server->AddScript("scripts/more.txt");
    client->AddScript("scripts/more.txt");
    host.ClearPrints();
    LoadBoth();
    EXPECT_GE(Count("Out of keyvalue string space"), 1);
    EXPECT_EQ(server->GetSoundIndex("early"), late + 2) << "the last occurrence on the server";
    EXPECT_EQ(client->GetSoundIndex("early"), 0u) << "the first on the client";
    EXPECT_EQ(server->GetSoundIndex("Early.Two"), 1u);
    EXPECT_EQ(server->GetSoundIndex("brand.new"), SOUND_INDEX_INVALID);
    EXPECT_EQ(client->GetSoundIndex("brand.new"), SOUND_INDEX_INVALID);
    EXPECT_EQ(impl->Definitions().size(), static_cast<std::size_t>(definitions + 2));
}

TEST_F(Limits, DeepNestingAndOverlongTokensCostOnlyTheirOwnScript) {
    std::string deep = "\"deep\" ";
    for (int i = 0; i < 100; ++i) deep += "{ \"k" + std::to_string(i) + "\" ";
    deep += "\"v\"";
    for (int i = 0; i < 100; ++i) deep += " }";
    Write("scripts/sounds.txt", hxtest::SoundScript().Definition("a").Definition("b").Text());
    Write("scripts/deep.txt", "\"d\" { \"SoundDefs\" { " + deep + " } }");
    Write("scripts/bare.txt", "\"t\" { \"SoundDefs\" { " + std::string(40000, 'x') + " { } } }");
    // A quoted token is cut without a message; as a clip name it gives a
    // path cut to 255 characters, which fails to load like any missing file.
    Write("scripts/quoted.txt", hxtest::SoundScript().Definition("longclip", Key("clip", std::string(40000, 'q'))).Text());
    for (const char* path : {"scripts/deep.txt", "scripts/bare.txt", "scripts/quoted.txt"}) {
        server->AddScript(path);
        client->AddScript(path);
    }
    LoadBoth();
    EXPECT_GE(Count("RecursiveLoadFromBuffer:  recursion overflow"), 1) << host.AllPrints().substr(0, 2000);
    EXPECT_EQ(Count(" ReadToken overflow"), 2) << "once for the token, on each side";
    const std::string cutPath = (GamePath("sound/") + std::string(40000, 'q')).substr(0, 255);
    EXPECT_EQ(std::count(host.Prints().begin(), host.Prints().end(), "Failed to load: " + cutPath + "\n"), 1);

    // The scripts with parse errors are skipped whole; numbering goes on.
    EXPECT_EQ(server->GetSoundIndex("a"), 0u);
    EXPECT_EQ(server->GetSoundIndex("b"), 1u);
    EXPECT_EQ(server->GetSoundIndex("deep"), SOUND_INDEX_INVALID);
    EXPECT_EQ(server->GetSoundIndex("longclip"), 2u);
    EXPECT_EQ(client->GetSoundIndex("longclip"), 2u);
    ASSERT_EQ(impl->Definitions().size(), 3u);
    EXPECT_EQ(impl->Definitions().at(2)->clip, nullptr);
}

TEST_F(Limits, AllVoicesBusyAndTenThousandAttachedRequests) {
    Write("scripts/sounds.txt", hxtest::SoundScript().Definition("hum", Key("clip", "hum.wav") + Key("playlooped", "1")).Text());
    LoadBoth();
    host.ClearPrints();

    // Through the server and the host: 240 voices start, the rest are refused.
    for (int i = 0; i < 300; ++i) server->PlaySound("hum", 0, 0, 0, 5, false);
    host.Pump();
    EXPECT_EQ(PlayingVoiceCount(), 240);
    EXPECT_EQ(host.AltPrints().size(), 60u);
    EXPECT_EQ(host.AltPrints().front(), "too many sounds playing, cannot play hum.wav\n");
    EXPECT_EQ(impl->PlayingVoices().size(), 240u);

    // 10,000 more attached requests: each refused, nothing grows.
    host.ClearPrints();
    for (int i = 0; i < 10000; ++i) client->PlaySoundByIndex(0, 0, 0, 0, 1 + i % 200, false);
    EXPECT_EQ(host.AltPrints().size(), 10000u);
    EXPECT_EQ(impl->PlayingVoices().size(), 240u);
    host.AdvanceTime(0.1f);
    client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(impl->PlayingVoices().size(), 240u);

    // A stop through the server frees one voice, which the next play takes.
    server->StopSound("hum", 5);
    host.Pump();
    EXPECT_EQ(PlayingVoiceCount(), 239);
    host.ClearPrints();
    client->PlaySoundByIndex(0, 0, 0, 0, 7, false);
    EXPECT_EQ(PlayingVoiceCount(), 240);
    EXPECT_TRUE(host.AltPrints().empty());

    // A new HUD: every voice stops and the next frame drops every entry.
    client->HUD_Init();
    host.AdvanceTime(0.1f);
    client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

TEST_F(Limits, AMusicNameOfFiveThousandCharacters) {
    const std::string name(5000, 'm');
    // Directly: the base path is cut to 259 characters.
    const std::string base = ("sound/music/" + name).substr(0, 259);
    client->PlayMusic(name.c_str(), true);
    EXPECT_EQ(host.Prints(),
              (std::vector<std::string>{"cannot find any music matching " + base + " (tried " + base + ", .mp3, .wav)\n"}));

    // From the server: a client would read 2047 characters of the name and
    // take the next one for the loop byte, so the server refuses to send it.
    host.ClearPrints();
    server->PlayMusic(name.c_str(), false);
    EXPECT_TRUE(host.SentMessages().empty());
    ASSERT_EQ(host.Prints().size(), 1u);
    EXPECT_EQ(host.Prints()[0].rfind("refusing music " + name.substr(0, 64) + ": ", 0), 0u) << host.Prints()[0];
    EXPECT_EQ(impl->MusicTrack(0).player->Status(), hx::audio::PlayStatus::Stopped);
}

}  // namespace
}  // namespace reliability
