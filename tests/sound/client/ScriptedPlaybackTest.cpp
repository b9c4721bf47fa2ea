// Playback by name with real sound scripts and clip files: the name-based
// slots, overrides, the blend companion, and the server's commands reaching
// the client through the host, end to end.
#include <filesystem>
#include <fstream>

#include "ClientTestFixture.h"
#include "support/AudioFiles.h"
#include "support/SoundScripts.h"

namespace clienttest {
namespace {

using hxtest::Key;
using hxtest::ListKey;

// Fixture that writes a sounds.txt and three tone files under the game path, then loads them
// through the client, so each test plays by name from real files. Tests recognise what a voice
// plays by its buffer, through ClipOf.
class Scripted : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // Each definition sets up one case: "loud" names its companion in another letter case,
        // "self" blends into itself, "ping" and "pong" into each other, and "farblend" has a
        // distance limit but no far clip.
        std::string script = hxtest::SoundScript()
                                 .Attenuation("ATTN_NORM", "0.8")
                                 .Definition("door", Key("clip", "door.wav") + Key("vol", "0.5"))
                                 .Definition("loud", Key("clip", "loud.wav") + Key("blend", "DOOR"))
                                 .Definition("self", Key("clip", "door.wav") + Key("blend", "Self"))
                                 .Definition("ping", Key("clip", "door.wav") + Key("blend", "pong"))
                                 .Definition("pong", Key("clip", "loud.wav") + Key("blend", "ping"))
                                 .Definition("farblend", Key("clip", "door.wav") + Key("maxDistance", "100") +
                                                             Key("blend", "door"))
                                 .Definition("radio", ListKey("clips", {"door.wav"}) +
                                                          ListKey("clips_local", {"loud.wav"}))
                                 .Definition("hum", Key("clip", "hum.wav") + Key("playlooped", "1"))
                                 .Text();
        // An output stream creates the file but not its folder, so the folder comes first. The
        // stream is a temporary, closed at the end of its statement, so the whole script is on
        // disk before LoadScripts reads it.
        std::filesystem::create_directories(GamePath("scripts"));
        std::ofstream(GamePath("scripts/sounds.txt")) << script;
        hxtest::Tone tone;
        // Long enough that voices started early in a test still count as playing at its later
        // checks.
        tone.seconds = 2.0;
        ASSERT_TRUE(hxtest::MakeTone(GamePath("sound/door.wav"), tone));
        tone.frequency = 660;
        ASSERT_TRUE(hxtest::MakeTone(GamePath("sound/loud.wav"), tone));
        ASSERT_TRUE(hxtest::MakeTone(GamePath("sound/hum.wav"), tone));

        client->HUD_Init();
        client->LoadScripts(false);
        ASSERT_NE(client->GetSoundIndex("door"), SOUND_INDEX_INVALID) << host.AllPrints();
        // Some tests compare the whole print list, so output from loading must not remain in it.
        host.ClearPrints();
    }
    // Matches by buffer address, single clips before lists. Far clips are not searched, so a voice
    // playing one gives the empty name, as does a voice without a buffer.
    const std::string& ClipOf(int slot) const {
        const hx::audio::SampleBuffer* buffer = VoiceAt(slot).Buffer();
        for (const auto& [index, definition] : impl->Definitions())
            for (const auto* clip : {definition->clip.get(), definition->clip_local.get()})
                if (clip && &clip->buffer == buffer) return clip->name;
        // Static because the function returns a reference, which must outlive the call.
        static const std::string none;
        for (const auto& [index, definition] : impl->Definitions())
            for (const auto& list : {&definition->clips, &definition->clips_local})
                for (const auto& clip : *list)
                    if (&clip->buffer == buffer) return clip->name;
        return none;
    }
};

TEST_F(Scripted, PlaySoundByNameAndTheLocalVariantFlag) {
    client->UseLocalVariant();
    client->PlaySound("nosuch", 0, 0, 0, 0, false);
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"nosuch has not been registered in sounds.txt\n"}));
    EXPECT_TRUE(impl->PrefersLocalVariant()) << "an unregistered name leaves the flag";
    EXPECT_EQ(PlayingVoiceCount(), 0);

    client->PlaySound("RADIO", 0, 0, 0, 0, false);  // letter case ignored; the local clip
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0}));
    EXPECT_EQ(ClipOf(0), "loud.wav");
    EXPECT_FALSE(impl->PrefersLocalVariant());
    // The play before used up the flag, so the same name now takes its clip from the ordinary
    // list.
    client->PlaySound("radio", 0, 0, 0, 0, false);
    EXPECT_EQ(ClipOf(1), "door.wav");
}

TEST_F(Scripted, OverridesAreClampedAndReachTheCompanion) {
    struct Case {
        float volume;
        // Volume is held to 0..1 and pitch to 0..2. The 0.25 row also shows that an override
        // replaces the script's volume: "door" has 0.5 of its own yet plays at 0.25.
        int pitch;
        float gain, alPitch;
    } cases[] = {{1.5f, 3, 1.0f, 2.0f}, {0.25f, -1, 0.25f, 0.0f}, {0.7f, 1, 0.7f, 1.0f}};
    int slot = 0;
    for (const Case& c : cases) {
        client->PlaySoundWithOverrides("loud", 0, 0, 0, c.volume, c.pitch, 0);
        for (int s : {slot, slot + 1}) {  // loud, then its companion door
            EXPECT_NEAR(Source(s).gain, c.gain, 1e-6) << c.volume;
            EXPECT_NEAR(Source(s).pitch, c.alPitch, 1e-6) << c.pitch;
        }
        // Each request takes two voices and the earlier ones are still playing, so the pairs are
        // 0-1, 2-3 and 4-5, and the plain "door" below lands in slot 6.
        slot += 2;
    }
    EXPECT_EQ(ClipOf(0), "loud.wav");
    EXPECT_EQ(ClipOf(1), "door.wav");
    client->PlaySound("door", 0, 0, 0, 0, false);  // overrides end with their call
    EXPECT_NEAR(Source(slot).gain, 0.5f, 1e-6);
    EXPECT_NEAR(Source(slot).pitch, 1.0f, 1e-6);

    client->PlaySoundWithOverrides("nosuch", 0, 0, 0, 1, 1, 0);
    EXPECT_TRUE(host.Printed("nosuch has not been registered in sounds.txt\n"));
}

TEST_F(Scripted, BlendChainsAreCutAtTheFirstRepeat) {
    client->PlaySound("self", 0, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 1);
    EXPECT_TRUE(host.Printed("blend of self leads back to self, already started by this request; chain cut\n"))
        << host.AllPrints();

    client->PlaySound("ping", 0, 0, 0, 0, false);
    // One voice from "self" plus two from this request.
    EXPECT_EQ(PlayingVoiceCount(), 3);  // ping and pong, then back to ping: cut
    EXPECT_EQ(ClipOf(1), "door.wav");
    EXPECT_EQ(ClipOf(2), "loud.wav");
    EXPECT_TRUE(host.Printed("blend of pong leads back to ping, already started by this request; chain cut\n"));

    // The next request starts a chain of its own.
    client->PlaySound("ping", 0, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 5);

    // A far play starts no companion even when the near variant would.
    client->PlaySound("farblend", 500, 0, 0, 0, false);
    // 500 is beyond the limit of 100 and there is no far clip, so nothing starts. At 50 the near
    // clip and its companion both start, which makes 7.
    EXPECT_EQ(PlayingVoiceCount(), 5);
    client->PlaySound("farblend", 50, 0, 0, 0, false);
    EXPECT_EQ(PlayingVoiceCount(), 7);
}

TEST_F(Scripted, StopSoundByName) {
    host.SetEntity(5, 0, 0, 0);
    client->PlaySound("hum", 0, 0, 0, 5, false);
    ASSERT_EQ(PlayingVoiceCount(), 1);
    client->StopSound("nosuch", 0);
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"nosuch has not been registered in sounds.txt\n"}));
    host.ClearPrints();
    // Entity 0 owns no voices, so even a registered name is refused with a message and the hum
    // goes on.
    client->StopSound("hum", 0);
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"Cannot stop un-owned sounds (index = 0)\n"}));
    EXPECT_EQ(PlayingVoiceCount(), 1);
    client->StopSound("HUM", 5);
    EXPECT_EQ(PlayingVoiceCount(), 0);
}

TEST_F(Scripted, ServerCommandsReachTheClientThroughTheHost) {
    ISoundSystem* server = module.Server();
    server->Init();
    server->RegisterMessages();
    server->PrecacheSoundEvent();
    server->LoadScripts(false);
    ASSERT_TRUE(MakeAudio("sound/music/theme.flac"));
    host.SetEntity(5, 26.25f, 0, 0);
    host.ClearPrints();

    // Server calls have no effect on the client until Pump delivers them; its result is the number
    // delivered.
    server->PlaySound("door", 0, 26.25f, 0, 0, false);
    server->PlaySound("hum", 0, 0, 0, 5, true);
    EXPECT_EQ(host.Pump(), 2);
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(ClipOf(0), "door.wav");
    // Game units are scaled by 0.0381, so 26.25 comes out as almost exactly 1.
    EXPECT_NEAR(SourcePosition(0)[2], -1.0f, 1e-3);  // game +y is audio -z
    EXPECT_EQ(ClipOf(1), "hum.wav");
    EXPECT_TRUE(Source(1).looping);
    // The command gave the origin 0,0,0; the entity's own position replaces it.
    EXPECT_NEAR(SourcePosition(1)[0], -1.0f, 1e-3) << "at entity 5";

    server->StopSound("hum", 5);
    EXPECT_EQ(host.Pump(), 1);
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{0}));

    server->PlayMusic("theme", true);
    EXPECT_EQ(host.Pump(), 1);
    const hx::audio::MusicStream& track0 = *impl->MusicTrack(0).player;
    EXPECT_TRUE(track0.IsPlaying()) << host.AllPrints();
    EXPECT_TRUE(track0.Loop());

    server->StopMusic();
    EXPECT_EQ(host.Pump(), 1);
    // The stop only starts a fade, and the track ends during later Update calls.
    EXPECT_EQ(impl->MusicTrack(0).fade, 2);
    // Host time has to move before each Update for the fade to progress. From 100 points, steps of
    // 30 reach zero on the fourth pass; the cap of six makes a track that never stops fail the
    // test instead of hanging it.
    for (int frame = 0; frame < 6 && track0.IsPlaying(); ++frame) {
        host.AdvanceTime(1.0f);
        client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
    EXPECT_EQ(track0.Status(), hx::audio::PlayStatus::Stopped) << "faded out at 30 points per unit";
}

}  // namespace
}  // namespace clienttest
