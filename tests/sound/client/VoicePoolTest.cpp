// The voice pool through the real module: voice search, far and near
// variants, clip rules, looping, stops, and what the voices are set to.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "ClientTestFixture.h"

namespace clienttest {
namespace {

class VoicePool : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        client->HUD_Init();
        host.ClearPrints();
        host.ClearRandomRequests();
    }
    void Play(SoundIndex index, float x, float y, float z, int entity = 0) {
        client->PlaySoundByIndex(index, x, y, z, entity, false);
    }
    const hx::audio::SampleBuffer* BufferOf(int slot) const { return VoiceAt(slot).Buffer(); }
    // The buffer of the one voice now playing (null unless exactly one plays).
    const hx::audio::SampleBuffer* OnlyPlayingBuffer() const {
        auto slots = PlayingSlots();
        return slots.size() == 1 ? BufferOf(slots[0]) : nullptr;
    }
    void StopAll() {
        for (int slot = 0; slot < impl->Voices().Size(); ++slot) VoiceAt(slot).Stop();
    }
};

TEST_F(VoicePool, FullAt240ThenAFreedVoiceIsTaken) {
    DefineMono(0, "long", 5.0f);
    for (int i = 0; i < 240; ++i) Play(0, 0, 0, 0, 5);
    ASSERT_EQ(PlayingVoiceCount(), 240);
    EXPECT_EQ(impl->VoiceCursor(), 239);
    EXPECT_TRUE(host.AltPrints().empty());

    Play(0, 0, 0, 0, 5);
    ASSERT_EQ(host.AltPrints().size(), 1u);
    EXPECT_EQ(host.AltPrints()[0], "too many sounds playing, cannot play long.wav\n");
    EXPECT_TRUE(host.Prints().empty());
    EXPECT_EQ(impl->VoiceCursor(), 239) << "a failed search leaves the cursor where it began";
    EXPECT_EQ(impl->PlayingVoices().size(), 240u);

    client->StopSoundByIndex(0, 5);  // the first attached voice: slot 0
    EXPECT_EQ(VoiceAt(0).Status(), hx::audio::PlayStatus::Stopped);
    EXPECT_EQ(impl->PlayingVoices().size(), 239u);
    Play(0, 0, 0, 0, 5);
    EXPECT_EQ(PlayingVoiceCount(), 240);
    EXPECT_TRUE(VoiceAt(0).IsPlaying());
    EXPECT_EQ(impl->VoiceCursor(), 0);
    EXPECT_EQ(host.AltPrints().size(), 1u);
}

// The searches of a full pool do not ask every voice again until the device
// has mixed or a voice has been stopped; either must free what it freed.
TEST_F(VoicePool, AFullPoolFreesTheVoicesThatReachTheirEnd) {
    DefineMono(0, "short", 1.0f);
    for (int i = 0; i < 240; ++i) Play(0, 0, 0, 0);
    Play(0, 0, 0, 0);
    Play(0, 0, 0, 0);
    ASSERT_EQ(host.AltPrints().size(), 2u);
    for (int i = 0; i < 500 && PlayingVoiceCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(PlayingVoiceCount(), 0) << "OpenAL has played every clip to its end";
    Play(0, 0, 0, 0);
    EXPECT_EQ(host.AltPrints().size(), 2u);
    EXPECT_EQ(PlayingSlots(), std::vector<int>{239}) << "the search starts at the cursor";
}

TEST_F(VoicePool, AFullPoolWhoseClipGoesIsFreeAgain) {
    DefineMono(0, "long", 5.0f);
    for (int i = 0; i < 240; ++i) Play(0, 0, 0, 0);
    Play(0, 0, 0, 0);
    ASSERT_EQ(host.AltPrints().size(), 1u);
    DefineMono(0, "other", 5.0f);  // the old clip goes, and the voices playing it stop
    EXPECT_EQ(PlayingVoiceCount(), 0);
    Play(0, 0, 0, 0);
    EXPECT_EQ(host.AltPrints().size(), 1u);
    EXPECT_EQ(PlayingSlots(), std::vector<int>{239});
}

TEST_F(VoicePool, SearchStartsAtTheCursorAndStaysOnTheVoiceTaken) {
    DefineMono(0, "a");
    Play(0, 0, 0, 0);  // slot 0
    EXPECT_EQ(impl->VoiceCursor(), 0);
    Play(0, 0, 0, 0);  // voice 0 busy, voice 1 free
    EXPECT_EQ(impl->VoiceCursor(), 1);
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{0, 1}));

    StopAll();
    Play(0, 0, 0, 0);  // from the cursor: slot 1 again, although slot 0 is free too
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{1}));
    EXPECT_EQ(impl->VoiceCursor(), 1);
}

TEST_F(VoicePool, MissingDefinitionPlaysNothingQuietly) {
    DefineMono(0, "a");
    Play(1, 0, 0, 0);
    Play(SOUND_INDEX_INVALID, 0, 0, 0);
    Play(0xFFFFFFFFu, 0, 0, 0);
    EXPECT_EQ(PlayingVoiceCount(), 0);
    EXPECT_TRUE(host.AllPrints().empty());
    EXPECT_TRUE(host.RandomRequests().empty());
}

TEST_F(VoicePool, FarOrNearByHorizontalDistance) {
    struct Case {
        float maxDistance;
        float x, y, z;
        bool far;
    } cases[] = {
        {100, 150, 0, 0, true},     // beyond
        {100, 100, 0, 0, false},    // exactly at the boundary is near
        {100, 0, 0, 500, false},    // straight above: height plays no part
        {100, 150, 0, 500, true},   // far and high
        {100, 80, -80, 0, true},    // 113 on the diagonal
        {40, 1000, 0, 0, false},    // 50 or less never selects the far variant
        {50, 1000, 0, 0, false},
        {3.4028235e38f, 1e30f, 0, 0, false},  // the default means no far variant
    };
    client->Update(10, 20, 30, 1, 0, 0, 0, 0, 0, 0);  // the listener, relative to which it is measured
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxDistance " << c.maxDistance << " at " << c.x << ","
                                        << c.y << "," << c.z);
        auto& definition = DefineMono(0, "door");
        definition.maxDistance = c.maxDistance;
        definition.vol = 0.9f;
        definition.vol_var = 0.3f;
        definition.clip_far = Tone("door_far.wav", 1, 2.0f);
        Play(0, 10 + c.x, 20 + c.y, 30 + c.z);
        const hx::audio::SampleBuffer* played = OnlyPlayingBuffer();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played == &definition.clip_far->buffer, c.far);
        EXPECT_NEAR(Source(PlayingSlots()[0]).gain, c.far ? 0.3f : 0.9f, 1e-4);
        StopAll();
    }
}

TEST_F(VoicePool, FarWithoutFarClipPlaysNothing) {
    auto& definition = DefineMono(0, "door");
    definition.maxDistance = 100;
    Play(0, 500, 0, 0);
    EXPECT_EQ(PlayingVoiceCount(), 0);
    Play(0, 50, 0, 0);
    EXPECT_EQ(PlayingVoiceCount(), 1);
}

TEST_F(VoicePool, RandomRequestsComeInTheStatedOrderWithTheirBounds) {
    auto& definition = Define(0, "steps");
    definition.pitch_min = 0.8f;
    definition.pitch_max = 1.2f;
    definition.maxDistance = 100;
    for (int i = 0; i < 3; ++i) definition.clips.push_back(Tone("near" + std::to_string(i), 1, 2.0f));
    for (int i = 0; i < 2; ++i) definition.clips_far.push_back(Tone("far" + std::to_string(i), 1, 2.0f));

    host.QueueRandomInt(2);
    host.QueueRandomFloat(1.1f);
    Play(0, 10, 0, 0);  // near: pitch, then clip
    ASSERT_EQ(host.RandomRequests().size(), 2u);
    EXPECT_TRUE(host.RandomRequests()[0].isFloat);
    EXPECT_FLOAT_EQ(host.RandomRequests()[0].low, 0.8f);
    EXPECT_FLOAT_EQ(host.RandomRequests()[0].high, 1.2f);
    EXPECT_FALSE(host.RandomRequests()[1].isFloat);
    EXPECT_EQ(host.RandomRequests()[1].low, 0);
    EXPECT_EQ(host.RandomRequests()[1].high, 2);
    EXPECT_EQ(OnlyPlayingBuffer(), &definition.clips[2]->buffer);
    EXPECT_NEAR(Source(PlayingSlots()[0]).pitch, 1.1f, 1e-6);
    StopAll();

    host.ClearRandomRequests();
    host.QueueRandomInt(1);
    Play(0, 1000, 0, 0);  // far: clip, then pitch
    ASSERT_EQ(host.RandomRequests().size(), 2u);
    EXPECT_FALSE(host.RandomRequests()[0].isFloat);
    EXPECT_EQ(host.RandomRequests()[0].high, 1);
    EXPECT_TRUE(host.RandomRequests()[1].isFloat);
    EXPECT_EQ(OnlyPlayingBuffer(), &definition.clips_far[1]->buffer);
    StopAll();

    // A single clip needs no clip request; the pitch is drawn all the same.
    host.ClearRandomRequests();
    auto& single = DefineMono(1, "single");
    single.pitch_min = 1.5f;
    single.pitch_max = 0.5f;  // passed in the order given
    Play(1, 0, 0, 0);
    ASSERT_EQ(host.RandomRequests().size(), 1u);
    EXPECT_TRUE(host.RandomRequests()[0].isFloat);
    EXPECT_FLOAT_EQ(host.RandomRequests()[0].low, 1.5f);
    EXPECT_FLOAT_EQ(host.RandomRequests()[0].high, 0.5f);
}

TEST_F(VoicePool, NearClipRules) {
    auto& definition = Define(0, "talk");
    definition.clip = Tone("talk.wav", 1, 2.0f);
    definition.clips.push_back(Tone("near.wav", 1, 2.0f));
    definition.clips_local.push_back(Tone("local0.wav", 1, 2.0f));
    definition.clips_local.push_back(Tone("local1.wav", 1, 2.0f));

    Play(0, 0, 0, 0);  // local list ignored without UseLocalVariant; the list beats the single clip
    EXPECT_EQ(OnlyPlayingBuffer(), &definition.clips[0]->buffer);
    StopAll();

    client->UseLocalVariant();
    host.QueueRandomInt(1);
    Play(0, 0, 0, 0);
    EXPECT_EQ(OnlyPlayingBuffer(), &definition.clips_local[1]->buffer);
    StopAll();
    EXPECT_TRUE(impl->PrefersLocalVariant()) << "only PlaySound of a registered name clears it";

    // Messages and events see the flag too.
    host.QueueRandomInt(0);
    std::vector<std::uint8_t> body = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    host.DeliverMessage("PlaySS", body);
    EXPECT_EQ(OnlyPlayingBuffer(), &definition.clips_local[0]->buffer);
    StopAll();

    // A single local clip is used with or without the flag.
    auto& single = Define(1, "radio");
    single.clip = Tone("radio.wav", 1, 2.0f);
    single.clips.push_back(Tone("radio_near.wav", 1, 2.0f));
    single.clip_local = Tone("radio_local.wav", 1, 2.0f);
    Play(1, 0, 0, 0);
    EXPECT_EQ(OnlyPlayingBuffer(), &single.clip_local->buffer);
    StopAll();

    // Without any list the single near clip; without any clip nothing.
    auto& plain = Define(2, "plain");
    plain.clip = Tone("plain.wav", 1, 2.0f);
    Play(2, 0, 0, 0);
    EXPECT_EQ(OnlyPlayingBuffer(), &plain.clip->buffer);
    StopAll();
    Define(3, "silent");
    Play(3, 0, 0, 0);
    EXPECT_EQ(PlayingVoiceCount(), 0);
}

TEST_F(VoicePool, LoopsOnlyForAnEntityAndStopsTheFirstOfTwo) {
    auto& definition = DefineMono(0, "engine");
    definition.playlooped = true;
    Play(0, 0, 0, 0, 0);
    Play(0, 0, 0, 0, -3);
    ASSERT_EQ(PlayingSlots(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(Source(0).looping);
    EXPECT_FALSE(Source(1).looping);
    EXPECT_TRUE(impl->PlayingVoices().empty()) << "only entities above 0 are attached";

    host.SetEntity(5, 0, 0, 0);
    Play(0, 0, 0, 0, 5);  // slot 2
    Play(0, 0, 0, 0, 5);  // slot 3
    EXPECT_TRUE(Source(2).looping);
    ASSERT_EQ(impl->PlayingVoices().size(), 2u);
    EXPECT_EQ(impl->PlayingVoices().front().voice, 2);

    client->StopSoundByIndex(0, 0);  // entity 0 is never attached
    client->StopSoundByIndex(1, 5);  // another index
    client->StopSoundByIndex(0, 6);  // another entity
    EXPECT_EQ(PlayingVoiceCount(), 4);

    client->StopSoundByIndex(0, 5);
    EXPECT_EQ(PlayingSlots(), (std::vector<int>{0, 1, 3}));
    ASSERT_EQ(impl->PlayingVoices().size(), 1u);
    EXPECT_EQ(impl->PlayingVoices().front().voice, 3);
}

TEST_F(VoicePool, AttachedEntryRecordsTheStart) {
    DefineMono(7, "door").vol = 0.555f;
    host.SetTime(12.5f);
    Play(7, 0, 0, 0, 9);
    ASSERT_EQ(impl->PlayingVoices().size(), 1u);
    const hx::PlayingVoice& entry = impl->PlayingVoices().front();
    EXPECT_EQ(entry.voice, 0);
    EXPECT_EQ(entry.entity, 9);
    EXPECT_EQ(entry.volume, 55);
    EXPECT_EQ(entry.index, 7u);
    EXPECT_FLOAT_EQ(entry.startTime, 12.5f);
    EXPECT_NEAR(Source(0).gain, 0.555f, 1e-5);
}

TEST_F(VoicePool, MonoIsPositionedStereoAndOwnSoundsPlayAtTheListener) {
    auto& mono = DefineMono(0, "mono");
    mono.attn = 1.7f;
    auto& stereo = Define(1, "stereo");
    stereo.attn = 1.7f;
    stereo.clip = Tone("stereo.wav", 2, 2.0f);

    host.SetEntity(4, 100, 200, 300);
    client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 3);  // the local player is entity 3
    host.SetEntity(3, 50, 50, 50);

    Play(0, 1, 2, 3, 0);     // slot 0: the given origin
    Play(0, 1, 2, 3, 4);     // slot 1: the entity's origin wins
    Play(0, 1, 2, 3, 8);     // slot 2: no record for entity 8, the given origin stays
    Play(0, 1, 2, 3, 3);     // slot 3: the player's own sound
    Play(1, 1000, 0, 0, 0);  // slot 4: stereo, far away
    struct Expect {
        int slot;
        bool relative;
        float rolloff;
        float x, y, z;
    } expected[] = {
        {0, false, 1.7f, -0.0381f, 0.1143f, -0.0762f},
        {1, false, 1.7f, -3.81f, 11.43f, -7.62f},
        {2, false, 1.7f, -0.0381f, 0.1143f, -0.0762f},
        {3, true, 0.0f, 0, 0, 0},
        {4, true, 0.0f, 0, 0, 0},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(Source(e.slot).relative, e.relative);
        EXPECT_FLOAT_EQ(Source(e.slot).rolloff, e.rolloff);
        EXPECT_FLOAT_EQ(Source(e.slot).referenceDistance, 0.2f);
        auto p = SourcePosition(e.slot);
        EXPECT_NEAR(p[0], e.x, 1e-4);
        EXPECT_NEAR(p[1], e.y, 1e-4);
        EXPECT_NEAR(p[2], e.z, 1e-4);
    }
}

TEST_F(VoicePool, VolumeAndPitchAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float vol, pitch;
        float gain, alPitch;
    } cases[] = {{1.5f, 3.0f, 1.0f, 2.0f}, {-0.5f, 0.5f, 0.0f, 0.5f}, {0.25f, 1.25f, 0.25f, 1.25f},
                 {nan, nan, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        auto& definition = DefineMono(0, "x");
        definition.vol = c.vol;
        definition.pitch_min = definition.pitch_max = c.pitch;
        Play(0, 0, 0, 0);
        int slot = PlayingSlots().at(0);
        EXPECT_NEAR(Source(slot).gain, c.gain, 1e-6) << c.vol;
        EXPECT_NEAR(Source(slot).pitch, c.alPitch, 1e-6) << c.pitch;
        StopAll();
    }
}

// OpenAL refuses a rolloff factor that is negative or not finite and keeps
// the one the source had: the voice would fall with distance as the sound it
// played before did. Every attenuation gives the voice a factor of its own.
TEST_F(VoicePool, AnAttenuationOpenALRefusesDoesNotKeepThePreviousSoundsRolloff) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float attn, rolloff;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0.8f}, {-1.0f, 0.0f}, {-inf, 0.0f},
                 {inf, std::numeric_limits<float>::max()}, {1e30f, 1e30f}};
    for (float before : {0.3f, 5.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << before << " then " << c.attn);
            DefineMono(0, "before").attn = before;
            DefineMono(1, "after").attn = c.attn;
            Play(0, 10, 0, 0);
            const int slot = PlayingSlots().at(0);
            ASSERT_FLOAT_EQ(Source(slot).rolloff, before);
            StopAll();
            Play(1, 10, 0, 0);
            ASSERT_EQ(PlayingSlots(), std::vector<int>{slot});  // the same source again
            EXPECT_FLOAT_EQ(Source(slot).rolloff, c.rolloff);
            StopAll();
        }
    }
}

// Before the first HUD_Init there are no voices: every start reports the pool full.
TEST_F(ClientTest, StartBeforeHudInitReportsThePoolFull) {
    DefineMono(0, "early");
    client->PlaySoundByIndex(0, 0, 0, 0, 5, false);
    EXPECT_TRUE(host.Printed("too many sounds playing, cannot play early.wav\n"));
    EXPECT_TRUE(impl->PlayingVoices().empty());
}

}  // namespace
}  // namespace clienttest
