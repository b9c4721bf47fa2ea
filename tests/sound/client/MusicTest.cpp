// Music: finding the file, choosing the track, and fading against the host
// clock at 30 volume points per unit of host time.
#include "ClientTestFixture.h"

namespace clienttest {
namespace {

class Music : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        host.SetConVar("suitvolume", 0.6f);
        client->HUD_Init();
        host.SetTime(10.0f);
        host.ClearPrints();
    }
    const hx::audio::MusicStream& Player(int track) const { return *impl->MusicTrack(track).player; }
    bool Playing(int track) const { return Player(track).IsPlaying(); }
    float Volume(int track) const { return Player(track).Volume(); }
    int Fade(int track) const { return impl->MusicTrack(track).fade; }
    void Frame(float dt) {
        host.AdvanceTime(dt);
        client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
    std::string Started(const std::string& relative, int track) const {
        return "Playing music " + GamePath(relative) + " on track: " + std::to_string(track) + "\n";
    }
};

TEST_F(Music, TheFixedExtensionOrderDecides) {
    ASSERT_TRUE(MakeAudio("sound/music/theme.flac"));
    ASSERT_TRUE(MakeAudio("sound/music/theme.mp3"));
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    client->PlayMusic("theme.mp3", false);  // the extension given is removed
    EXPECT_TRUE(host.Printed(Started("sound/music/theme.flac", 0))) << host.AllPrints();

    // An MP3 is found before a WAV but does not open; the WAV is not tried.
    ASSERT_TRUE(MakeAudio("sound/music/other.mp3"));
    ASSERT_TRUE(MakeAudio("sound/music/other.wav"));
    host.ClearPrints();
    client->PlayMusic("other", false);
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"Couldn't play " + GamePath("sound/music/other.mp3") + "\n"}));
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(0)) << "the failed open was on track 1";

    // Folders: a dot in a folder name is not an extension.
    ASSERT_TRUE(MakeAudio("sound/music/act1/theme.wav"));
    ASSERT_TRUE(MakeAudio("sound/music/v1.2/intro.wav"));
    client->StopMusic();
    Frame(5);
    Frame(5);
    host.ClearPrints();
    client->PlayMusic("act1/theme", false);
    EXPECT_TRUE(host.Printed(Started("sound/music/act1/theme.wav", 0))) << host.AllPrints();
    client->PlayMusic("v1.2/intro", false);
    EXPECT_TRUE(host.Printed(Started("sound/music/v1.2/intro.wav", 1))) << host.AllPrints();
}

TEST_F(Music, NoFileLeavesEverythingAsItWas) {
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    client->PlayMusic("theme", true);
    host.ClearPrints();
    client->PlayMusic("missing.ogg", false);
    // The name as asked for, ".ogg" and all, and the files looked for instead.
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"cannot find any music matching sound/music/missing.ogg (tried "
                                                       "sound/music/missing.flac, .mp3, .wav)\n"}));
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
    EXPECT_EQ(Fade(0), 0);
}

TEST_F(Music, NamesLeadingOutOfTheMusicFolderAreRefused) {
    ASSERT_TRUE(MakeAudio("secret.wav"));  // what "../../secret" would reach
    ASSERT_TRUE(MakeAudio("sound/music/x..y/tune.wav"));
    for (const char* name : {"../../secret", "act1/../../../secret", "..\\..\\secret", "/etc/passwd",
                             "\\share\\x", "C:/secret", ".."}) {
        host.ClearPrints();
        client->PlayMusic(name, false);
        EXPECT_EQ(host.Prints(), (std::vector<std::string>{std::string("refusing music ") + name +
                                                           ": it names a file outside sound/music\n"}))
            << name;
        EXPECT_FALSE(Playing(0));
    }
    host.ClearPrints();
    client->PlayMusic("x..y/tune", false);  // two dots inside a name are no way up
    EXPECT_TRUE(host.Printed(Started("sound/music/x..y/tune.wav", 0))) << host.AllPrints();
}

TEST_F(Music, TrackChoiceAndCrossFadeAgainstTheHostClock) {
    ASSERT_TRUE(MakeAudio("sound/music/a.wav"));
    ASSERT_TRUE(MakeAudio("sound/music/b.wav"));
    ASSERT_TRUE(MakeAudio("sound/music/c.wav"));
    client->PlayMusic("a", true);  // nothing playing: track 0, at once at the music volume
    EXPECT_TRUE(Playing(0));
    EXPECT_FLOAT_EQ(Volume(0), 60.0f);
    EXPECT_EQ(Fade(0), 0);
    EXPECT_TRUE(Player(0).Loop());
    Frame(0);

    client->PlayMusicTo(1, 2, 3, "b", false);  // track 0 plays: track 1 fades in, track 0 out
    EXPECT_TRUE(host.Printed(Started("sound/music/b.wav", 1)));
    EXPECT_FLOAT_EQ(Volume(1), 0.0f);
    EXPECT_EQ(Fade(1), 1);
    EXPECT_EQ(Fade(0), 2);
    EXPECT_FALSE(Player(1).Loop());

    Frame(1.0f);
    EXPECT_NEAR(Volume(0), 30.0f, 1e-3);
    EXPECT_NEAR(Volume(1), 30.0f, 1e-3);
    host.SetConVar("suitvolume", 0.8f);  // raises the goal of the track fading in
    Frame(0.5f);
    EXPECT_NEAR(Volume(0), 15.0f, 1e-3);
    EXPECT_NEAR(Volume(1), 45.0f, 1e-3);
    Frame(0.5f);
    EXPECT_NEAR(Volume(0), 0.0f, 1e-3);
    EXPECT_TRUE(Playing(0)) << "stopped by a later step that finds it at its goal";
    EXPECT_NEAR(Volume(1), 60.0f, 1e-3);
    // The volume read back from the player may sit a hair above the goal, which
    // costs one more step: the track stops within two.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FALSE(Playing(0));
    EXPECT_EQ(Fade(0), 0);
    EXPECT_NEAR(Volume(1), 75.0f, 1e-3);
    Frame(0.5f);
    EXPECT_NEAR(Volume(1), 90.0f, 1e-3) << "a step may pass the goal; the next one settles";
    Frame(0.5f);
    EXPECT_NEAR(Volume(1), 80.0f, 1e-3);
    EXPECT_EQ(Fade(1), 0);

    // Both playing: track 0 is cut at once and takes the new music, fading in.
    client->PlayMusic("a", false);  // track 0 (1 plays)
    ASSERT_TRUE(Playing(0) && Playing(1));
    EXPECT_EQ(Fade(1), 2);
    Frame(0.5f);
    host.ClearPrints();
    client->PlayMusic("c", false);
    EXPECT_TRUE(host.Printed(Started("sound/music/c.wav", 0)));
    EXPECT_FLOAT_EQ(Volume(0), 0.0f);
    EXPECT_EQ(Fade(0), 1);
    EXPECT_EQ(Fade(1), 2);
}

TEST_F(Music, StopMusicDuringACrossFadeFadesBothOut) {
    ASSERT_TRUE(MakeAudio("sound/music/a.wav"));
    ASSERT_TRUE(MakeAudio("sound/music/b.wav"));
    client->PlayMusic("a", false);
    Frame(0);
    client->PlayMusic("b", false);
    Frame(1.0f);  // 30 and 30
    client->StopMusic();
    EXPECT_EQ(Fade(0), 2);
    EXPECT_EQ(Fade(1), 2);
    Frame(0.5f);
    EXPECT_NEAR(Volume(0), 15.0f, 1e-3);
    EXPECT_NEAR(Volume(1), 15.0f, 1e-3);
    for (int i = 0; i < 3; ++i) Frame(0.5f);
    EXPECT_FALSE(Playing(0));
    EXPECT_FALSE(Playing(1));
    EXPECT_EQ(Fade(0), 0);
    // A track that is not playing falls back to steady at its next step.
    client->StopMusic();
    Frame(0.1f);
    EXPECT_EQ(Fade(0), 0);
    EXPECT_FLOAT_EQ(impl->MusicTrack(0).lastUpdate, host.Time());
}

TEST_F(ClientTest, MusicBeforeTheFirstHudInitDoesNothing) {
    ASSERT_TRUE(MakeAudio("sound/music/a.wav"));
    client->Init();
    host.ClearPrints();
    client->PlayMusic("a", true);
    client->PlayMusicTo(0, 0, 0, "a", true);
    client->StopMusic();
    // Initialised without players: the fade steps have nothing to do. (SFML may
    // complain on stderr that no audio context is current; that is harmless.)
    client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(host.AllPrints().empty());
    EXPECT_EQ(impl->MusicTrack(0).player, nullptr);
}

}  // namespace
}  // namespace clienttest
