// The five handlers as the host calls them, and what each starts or stops.
#include <cstring>

#include "ClientTestFixture.h"

namespace clienttest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// HUD_Init hooks the messages, so it must run before a test delivers one. Its own prints are
// cleared afterwards because some tests compare the whole print log.
class Receipt : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        client->HUD_Init();
        host.ClearPrints();
    }
    // Builds the 11-byte body: index at 0, coordinates at 4, 6 and 8, entity at 10. Coordinates
    // are in eighths of a game unit, so 8 means 1.
    static Bytes PlaySS(std::int32_t index, std::int16_t x, std::int16_t y, std::int16_t z,
                        std::uint8_t entity) {
        Bytes b(11);
        std::memcpy(&b[0], &index, 4);
        std::memcpy(&b[4], &x, 2);
        std::memcpy(&b[6], &y, 2);
        std::memcpy(&b[8], &z, 2);
        b[10] = entity;
        return b;
    }
};

TEST_F(Receipt, PlaySSPlaysAtItsCoordinatesForItsEntity) {
    DefineMono(3, "beep");
    EXPECT_EQ(host.DeliverMessage("PlaySS", PlaySS(3, 8, -8, 0, 7)), 1);
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0}));
    auto p = SourcePosition(0);  // (1, -1, 0) in game units; entity 7 has no record
    // Game (x, y, z) is expected as (-x, z, -y) times 0.0381, so (1, -1, 0) becomes (-0.0381, 0,
    // 0.0381).
    EXPECT_NEAR(p[0], -0.0381f, 1e-6);
    EXPECT_NEAR(p[1], 0.0f, 1e-6);
    EXPECT_NEAR(p[2], 0.0381f, 1e-6);
    ASSERT_EQ(impl->PlayingVoices().size(), 1u);
    EXPECT_EQ(impl->PlayingVoices().front().entity, 7);

    Bytes longer = PlaySS(3, 0, 0, 0, 0);
    longer.insert(longer.end(), 50, 0xAB);  // bytes after the last field are ignored
    EXPECT_EQ(host.DeliverMessage("PlaySS", longer), 1);
    EXPECT_EQ(PlayingVoiceCount(), 2);
}

TEST_F(Receipt, ShortBodiesStillLeadToTheCallWithFailureValues) {
    DefineMono(3, "beep");
    for (std::size_t size : {0u, 3u, 4u, 10u}) {
        Bytes body = PlaySS(3, 8, 8, 8, 2);
        body.resize(size);
        EXPECT_EQ(host.DeliverMessage("PlaySS", body), 1) << size;
    }
    // 0 and 3 bytes ask for index -1, which finds nothing; 4 and 10 bytes play
    // index 3, at (-0.125, ...) and at (1, 1, 1) with entity -1 (not attached).
    EXPECT_EQ(PlayingVoiceCount(), 2);
    // Neither voice is attached to an entity, so both play without an entry in this list.
    EXPECT_TRUE(impl->PlayingVoices().empty());
    // Slot 0 belongs to the 4-byte body, the first to find a definition. Its missing coordinates
    // read as -1, which is -0.125 game units, and the axis change turns x positive.
    auto p = SourcePosition(0);
    EXPECT_NEAR(p[0], 0.0381f * 0.125f, 1e-6);
    EXPECT_NEAR(p[1], -0.0381f * 0.125f, 1e-6);
    EXPECT_TRUE(host.AllPrints().empty());
}

TEST_F(Receipt, StopSSStopsTheAttachedVoiceAndAShortOneStopsNothing) {
    DefineMono(9, "hum");
    host.SetEntity(3, 0, 0, 0);
    client->PlaySoundByIndex(9, 0, 0, 0, 3, false);
    ASSERT_EQ(PlayingVoiceCount(), 1);
    EXPECT_EQ(host.DeliverMessage("StopSS", {9, 0, 0, 0}), 1);  // entity reads as -1
    EXPECT_EQ(PlayingVoiceCount(), 1);
    // The index matches but entity 4 does not own the voice: both have to agree before anything
    // stops.
    EXPECT_EQ(host.DeliverMessage("StopSS", {9, 0, 0, 0, 4}), 1);
    EXPECT_EQ(PlayingVoiceCount(), 1);
    // The full match, with one surplus byte that must not matter.
    EXPECT_EQ(host.DeliverMessage("StopSS", {9, 0, 0, 0, 3, 0xEE}), 1);
    EXPECT_EQ(PlayingVoiceCount(), 0);
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

TEST_F(Receipt, PlayMusReadsTheNameAndTheLoopByte) {
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    auto body = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    // The bodies are built with explicit lengths because a plain literal would end at the first
    // zero: 5 letters, an end byte and a loop byte make 7. Both 0 and 0xff end the name. Loop
    // bytes 1 and 2 turn looping on, while 0 and the -1 of a missing byte do not, so testing for
    // nonzero would be wrong.
    struct Case {
        std::string body;
        bool loop;
    } cases[] = {
        {std::string("theme\0\1", 7), true},
        {std::string("theme\xff\2", 7), true},
        {std::string("theme\0\0", 7), false},
        {std::string("theme\0", 6), false},  // the missing byte reads as -1
        {std::string("theme"), false},
    };
    for (const Case& c : cases) {
        client->HUD_Init();  // fresh players: each case starts on track 0
        host.ClearPrints();
        EXPECT_EQ(host.DeliverMessage("PlayMus", body(c.body)), 1);
        EXPECT_TRUE(host.Printed("Playing music " + GamePath("sound/music/theme.wav") + " on track: 0\n"))
            << host.AllPrints();
        EXPECT_EQ(impl->MusicTrack(0).player->Loop(), c.loop) << c.body.size();
    }

    host.ClearPrints();
    EXPECT_EQ(host.DeliverMessage("PlayMus", Bytes(3000, 'a')), 1);
    // The folder prefix takes 12 characters, which leaves 247 of the 3000 letters within the 259.
    std::string base = ("sound/music/" + std::string(3000, 'a')).substr(0, 259);
    // The candidate, cut to the same 259 characters, cannot hold its extension.
    EXPECT_TRUE(host.Printed("cannot find any music matching " + base + " (tried " + base + ", .mp3, .wav)\n"))
        << host.AllPrints();
}

TEST_F(Receipt, PlayMusFromTheServerCannotLeaveTheMusicFolder) {
    ASSERT_TRUE(MakeAudio("scripts/grab.wav"));
    // Two steps up from sound/music is the game directory, so this name would reach the file just
    // made. The refusal therefore cannot be mistaken for a file that was not found.
    std::string name = "../../scripts/grab";
    Bytes body(name.begin(), name.end());
    body.push_back(0);
    body.push_back(1);
    EXPECT_EQ(host.DeliverMessage("PlayMus", body), 1);
    EXPECT_EQ(host.Prints(), (std::vector<std::string>{"refusing music ../../scripts/grab: it names a file outside sound/music\n"}));
    EXPECT_FALSE(impl->MusicTrack(0).player->IsPlaying());
}

TEST_F(Receipt, StopMusIgnoresItsBody) {
    EXPECT_EQ(host.DeliverMessage("StopMus", {1, 2, 3}), 1);
    // No music was started, yet both tracks are set to fade out (2) towards zero: the stop does
    // not depend on a track playing.
    for (int track = 0; track < 2; ++track) {
        EXPECT_EQ(impl->MusicTrack(track).fade, 2);
        EXPECT_EQ(impl->MusicTrack(track).goalVolume, 0.0f);
    }
}

TEST_F(Receipt, EventPlaysForItsEntityAndANegativeEntityIsNone) {
    DefineMono(4, "shot");
    host.SetEntity(6, 26.25f, 0, 0);
    // The arguments after the entity are the origin and then the definition index. Entity -5 still
    // plays, at that origin, but leaves no entry among the attached voices.
    host.DeliverEvent("scripts/sounds.txt", -5, 1, 2, 3, 4);
    host.DeliverEvent("scripts/sounds.txt", 6, 1, 2, 3, 4);
    host.DeliverEvent("scripts/sounds.txt", 6, 1, 2, 3, 5);  // no definition 5
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{0, 1}));
    ASSERT_EQ(impl->PlayingVoices().size(), 1u);
    EXPECT_EQ(impl->PlayingVoices().front().entity, 6);
    // The origin's y of 2 appears as -2 * 0.0381 = -0.0762 on the third axis.
    EXPECT_NEAR(SourcePosition(0)[2], -0.0762f, 1e-6);  // the event's origin
    // 26.25 * 0.0381 is about 1.0001, negated on the first axis; the event's own x of 1 would have
    // given -0.0381.
    EXPECT_NEAR(SourcePosition(1)[0], -1.0001f, 1e-3);  // entity 6's origin
}

}  // namespace
}  // namespace clienttest
