// The per-frame pass: the listener, master volume, and voices that follow
// their entities.
#include <chrono>
#include <limits>
#include <numbers>
#include <thread>

#include "ClientTestFixture.h"

namespace clienttest {
namespace {

class Frame : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        client->HUD_Init();
    }
    void Update(float x = 0, float y = 0, float z = 0, int local = 1) {
        client->Update(x, y, z, 1, 0, 0, 0, 0, 0, local);
    }
    static std::vector<float> ListenerPosition() {
        hx::audio::AudioVector p = hx::audio::ReadListener().position;
        return {p.x, p.y, p.z};
    }
    static std::vector<float> ListenerOrientation() {
        hx::audio::ListenerState l = hx::audio::ReadListener();
        return {l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z};
    }
    static float ListenerGain() { return hx::audio::ReadListener().gain; }
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
}

TEST_F(Frame, ListenerFollowsThePlayerInAudioSpace) {
    client->Update(100, 200, 50, 0.6f, 0.8f, 0, 0, 0, 0, 1);
    ExpectNear(ListenerPosition(), {-3.81f, 1.905f, -7.62f});
    // Forward mapped like a point without the scale; up is the mirrored game up.
    ExpectNear(ListenerOrientation(), {-0.6f, 0, -0.8f, 0, -1, 0});
    client->Update(110, 200, 50, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_NEAR(ListenerPosition()[0], -3.81f - 0.381f, 1e-5) << "game +x is audio -x";
}

TEST_F(Frame, MasterVolumeFollowsTheVolumeVariable) {
    struct Case {
        float volume, gain;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        host.SetConVar("volume", c.volume);
        Update();
        EXPECT_NEAR(ListenerGain(), c.gain, 1e-6) << c.volume;
    }
}

TEST_F(Frame, UnknownVariablesCountAsOne) {
    host.RemoveConVar("volume");
    host.RemoveConVar("suitvolume");
    client->HUD_Init();  // fetches the handles again: the host knows neither now
    host.SetConVar("volume", 0.2f);  // made after the fetch: not seen
    Update();
    EXPECT_NEAR(ListenerGain(), 1.0f, 1e-6);
    ASSERT_TRUE(MakeAudio("sound/music/theme.wav"));
    client->PlayMusic("theme", false);
    Update();
    EXPECT_FLOAT_EQ(impl->MusicTrack(0).goalVolume, 100.0f);
    EXPECT_FLOAT_EQ(impl->MusicTrack(0).player->Volume(), 100.0f);
}

TEST_F(Frame, AttachedVoicesFollowTheirEntityAndAreMutedByTheCompareValue) {
    auto& mono = DefineMono(0, "engine");
    mono.vol = 0.555f;
    auto& stereo = Define(1, "radio");
    stereo.clip = Tone("radio.wav", 2, 2.0f);
    host.SetEntity(1, 0, 0, 0, 7);  // the local player
    host.SetEntity(5, 10, 0, 0, 7);
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);  // slot 0
    client->PlaySoundByIndex(1, 0, 0, 0, 5, false);  // slot 1, at the listener
    EXPECT_NEAR(Source(0).gain, 0.555f, 1e-6);

    host.SetEntityOrigin(5, 20, 30, 40);
    Update();
    ExpectNear(SourcePosition(0), {-0.762f, 1.524f, -1.143f});
    ExpectNear(SourcePosition(1), {0, 0, 0});
    EXPECT_NEAR(Source(0).gain, 0.55f, 1e-6) << "the whole volume points kept in the entry";
    EXPECT_NEAR(Source(1).gain, 1.0f, 1e-6);

    host.SetEntityCompareValue(5, 8);
    Update();
    EXPECT_EQ(Source(0).gain, 0.0f);
    EXPECT_EQ(Source(1).gain, 0.0f);
    EXPECT_TRUE(VoiceAt(0).IsPlaying()) << "muted voices go on playing";

    host.SetEntityCompareValue(5, 7);
    Update();
    EXPECT_NEAR(Source(0).gain, 0.55f, 1e-6);

    // An entity the host no longer knows leaves its voices as they are.
    host.RemoveEntity(5);
    Update();
    ExpectNear(SourcePosition(0), {-0.762f, 1.524f, -1.143f});
    EXPECT_EQ(impl->PlayingVoices().size(), 2u);
}

TEST_F(Frame, EndedVoicesLeaveTheListInOrderAfterTheirStartTime) {
    DefineMono(0, "click", 0.05f);
    DefineMono(1, "hum", 5.0f);
    for (int entity : {2, 3, 4, 5}) {
        host.SetEntity(entity, 0, 0, 0);
        client->PlaySoundByIndex(entity % 2 == 0 ? 0 : 1, 0, 0, 0, entity, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{1, 3})) << "the clicks have ended";

    Update();  // host time as at the starts
    EXPECT_EQ(impl->PlayingVoices().size(), 4u);
    client->StopSoundByIndex(0, 2);  // the entry still there stops its stopped voice
    EXPECT_EQ(impl->PlayingVoices().size(), 3u);

    host.AdvanceTime(0.5f);
    Update();
    std::vector<int> entities;
    for (const auto& entry : impl->PlayingVoices()) entities.push_back(entry.entity);
    EXPECT_EQ(entities, (std::vector<int>{3, 5}));
}

// Passes close together do not ask again about a voice they saw playing
// until the device has mixed: one that has since reached its end must still
// leave the list.
TEST_F(Frame, AVoiceSeenPlayingLeavesTheListOnceItHasEnded) {
    DefineMono(0, "click", 0.5f);
    host.SetEntity(2, 0, 0, 0);
    client->PlaySoundByIndex(0, 0, 0, 0, 2, false);
    host.AdvanceTime(0.1f);
    Update();
    Update();
    ASSERT_EQ(impl->PlayingVoices().size(), 1u);
    for (int i = 0; i < 500 && VoiceAt(0).IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(VoiceAt(0).IsPlaying());
    Update();
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

// An attached voice that ended before the pass can be taken by the next play;
// its old entry must then leave that other sound alone: not move it, not set
// its volume, and not let a stop of the old sound cut it.
TEST_F(Frame, AnEndedEntryLeavesTheSoundThatRetookItsVoiceAlone) {
    DefineMono(0, "step").vol = 0.5f;
    DefineMono(1, "bell").vol = 0.8f;
    host.SetEntity(1, 0, 0, 0, 7);  // the local player
    host.SetEntity(5, 100, 0, 0, 7);
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);  // slot 0, attached to 5
    Update();
    VoiceAt(0).Stop();  // the step ends between two passes
    client->PlaySoundByIndex(1, 0, 200, 0, 0, false);  // takes slot 0 again, for no entity
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0}));
    host.SetEntityCompareValue(5, 8);  // would mute the step

    Update();  // host time as at the start: the entry stays for this frame
    EXPECT_EQ(impl->PlayingVoices().size(), 1u);
    EXPECT_NEAR(Source(0).gain, 0.8f, 1e-6);
    ExpectNear(SourcePosition(0), {0, 0, -7.62f});
    host.AdvanceTime(0.5f);
    Update();
    EXPECT_NEAR(Source(0).gain, 0.8f, 1e-6);
    ExpectNear(SourcePosition(0), {0, 0, -7.62f});
    EXPECT_TRUE(impl->PlayingVoices().empty());

    // The same with the stop coming before any pass.
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);  // slot 1
    VoiceAt(1).Stop();
    client->PlaySoundByIndex(1, 0, 200, 0, 0, false);  // slot 1 again
    client->StopSoundByIndex(0, 5);
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

TEST_F(Frame, WithoutALocalPlayerVoicesStillMoveAndKeepTheirVolume) {
    DefineMono(0, "engine").vol = 0.555f;
    host.SetEntity(5, 10, 0, 0, 9);
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);
    host.ClearLocalPlayer();
    host.SetEntityOrigin(5, 0, 100, 0);
    Update();
    ExpectNear(SourcePosition(0), {0, 0, -3.81f});
    EXPECT_NEAR(Source(0).gain, 0.555f, 1e-6);
}

TEST_F(ClientTest, UpdateBeforeHudInitOnlyStoresTheView) {
    client->Update(1000, 0, 0, 1, 0, 0, 0, 0, 0, 4);
    EXPECT_EQ(impl->ListenerOrigin()[0], 1000.0f);
    EXPECT_EQ(impl->LocalEntity(), 4);
    EXPECT_FALSE(impl->Initialised());

    client->HUD_Init();
    auto& definition = DefineMono(0, "door");
    definition.maxDistance = 100;
    definition.clip_far = Tone("door_far.wav", 1, 2.0f);
    client->PlaySoundByIndex(0, 1050, 0, 0, 0, false);  // 50 from the stored listener: near
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0}));
    EXPECT_EQ(VoiceAt(0).Buffer(), &definition.clip->buffer);
}

// OpenAL refuses a position or orientation that is not finite and keeps
// what it had, which put a new voice at the listener at full level; a zero
// forward it takes, and then hears nothing right. Neither may reach it.
TEST_F(Frame, PositionsThatAreNotFiniteNeverReachTheAudioLibrary) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    DefineMono(0, "engine");
    client->Update(100, 200, 50, 0.6f, 0.8f, 0, 0, 0, 0, 1);
    const hx::audio::ListenerState valid = hx::audio::ReadListener();
    hx::audio::TakeError();

    struct View {
        float px, py, pz, fx, fy, fz;
        const char* what;
    };
    const View views[] = {
        {nan, 200, 50, 0.6f, 0.8f, 0, "position NaN"}, {100, inf, 50, 0.6f, 0.8f, 0, "position infinite"},
        {100, 200, 50, nan, 0.8f, 0, "forward NaN"},   {100, 200, 50, 0.6f, 0, -inf, "forward infinite"},
        {100, 200, 50, 0, 0, 0, "forward zero"},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        client->Update(v.px, v.py, v.pz, v.fx, v.fy, v.fz, 0, 0, 0, 1);
        const hx::audio::ListenerState now = hx::audio::ReadListener();
        ExpectNear({now.position.x, now.position.y, now.position.z},
                   {valid.position.x, valid.position.y, valid.position.z});
        ExpectNear({now.forward.x, now.forward.y, now.forward.z, now.up.x, now.up.y, now.up.z},
                   {valid.forward.x, valid.forward.y, valid.forward.z, valid.up.x, valid.up.y, valid.up.z});
        ExpectNear({impl->ListenerOrigin()[0], impl->ListenerOrigin()[1], impl->ListenerOrigin()[2]},
                   {100, 200, 50});
        EXPECT_EQ(hx::audio::TakeError(), 0);
    }

    // A play whose origin is not finite, given or from its entity, does not start.
    host.SetEntity(5, 0, nan, 0);
    const struct {
        float x, y, z;
        int entity;
    } plays[] = {{nan, 0, 0, 0}, {0, inf, 0, 0}, {0, 0, -inf, 3}, {0, 0, 0, 5}};
    for (const auto& p : plays) {
        host.ClearPrints();
        client->PlaySoundByIndex(0, p.x, p.y, p.z, p.entity, false);
        EXPECT_EQ(PlayingVoiceCount(), 0) << p.entity;
        EXPECT_NE(host.AllPrints().find("cannot play engine: its origin"), std::string::npos) << host.AllPrints();
    }
    EXPECT_TRUE(impl->PlayingVoices().empty());

    // An attached voice whose entity's origin stops being finite stays put.
    host.SetEntity(6, 10, 20, 30);
    client->PlaySoundByIndex(0, 0, 0, 0, 6, false);
    ASSERT_EQ(PlayingVoiceCount(), 1);
    Update();
    const std::vector<float> placed = SourcePosition(0);
    host.SetEntityOrigin(6, inf, 20, 30);
    Update();
    ExpectNear(SourcePosition(0), placed);
    EXPECT_TRUE(VoiceAt(0).IsPlaying());
    EXPECT_EQ(hx::audio::TakeError(), 0);
}

TEST_F(Frame, VeryLargeFinitePositionsStayValid) {
    DefineMono(0, "engine");
    hx::audio::TakeError();
    client->Update(1e30f, -2e30f, 3e35f, 3e38f, 3e38f, 0, 0, 0, 0, 1);
    EXPECT_EQ(impl->ListenerOrigin()[0], 1e30f);
    const hx::audio::ListenerState listener = hx::audio::ReadListener();
    ExpectNear({listener.position.x / 1e28f, listener.position.y / 1e28f, listener.position.z / 1e28f},
               {-3.81f, 0.0381f * 3e35f / 1e28f, 7.62f});
    ExpectNear({listener.forward.x, listener.forward.y, listener.forward.z},
               {-std::numbers::sqrt2_v<float> / 2, 0, -std::numbers::sqrt2_v<float> / 2});
    client->PlaySoundByIndex(0, -1e30f, 1e30f, 0, 0, false);
    ASSERT_EQ(PlayingVoiceCount(), 1);
    ExpectNear({SourcePosition(0)[0] / 1e28f, SourcePosition(0)[1], SourcePosition(0)[2] / 1e28f},
               {3.81f, 0, -3.81f});
    EXPECT_EQ(hx::audio::TakeError(), 0);
}

}  // namespace
}  // namespace clienttest
