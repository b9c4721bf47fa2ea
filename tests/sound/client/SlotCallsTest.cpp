// The client's operations reach each other through the object's own slots:
// an override of a slot is honoured from inside the object, and the host's
// handlers call the slots of the object that hooked them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSimulator.h"
#include "audio/ReadBack.h"
#include "hostlink/HostTables.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/SoundSystemClient.h"
#include "support/ToneClip.h"

namespace {

// Records calls to the client's virtual methods as text, so a test can compare the complete list,
// order included, with what it expects. Init and Shutdown go on to the base class, and
// PlaySoundByIndex does so for index 0 alone; the other overrides stop at the record. Since
// GetSoundIndex answers 1 for every name, a play by name ends in the record and starts no voice.
// The fixture below fills the engine tables from the host simulator, which has to happen before a
// test calls HUD_Init.
class Recording : public hx::CSoundSystemClient {
public:
    std::vector<std::string> calls;

    void Init() override {
        calls.push_back("Init");
        CSoundSystemClient::Init();
    }
    void Shutdown() override {
        calls.push_back("Shutdown");
        CSoundSystemClient::Shutdown();
    }
    SoundIndex GetSoundIndex(const char* name) override {
        calls.push_back(std::string("GetSoundIndex ") + name);
        return 1;
    }
    void PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity, bool flag) override {
        calls.push_back("PlaySoundByIndex " + std::to_string(index) + " " + std::to_string(entity));
        if (index == 0) CSoundSystemClient::PlaySoundByIndex(index, x, y, z, entity, flag);
    }
    void StopSoundByIndex(SoundIndex index, int entity) override {
        calls.push_back("StopSoundByIndex " + std::to_string(index) + " " + std::to_string(entity));
    }
    void PlayMusic(const char* name, bool loop) override {
        calls.push_back(std::string("PlayMusic ") + name + (loop ? " loop" : ""));
    }
    void StopMusic() override { calls.push_back("StopMusic"); }
    void UpdateAttachedVoices() override { calls.push_back("UpdateAttachedVoices"); }
};

class SlotCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator is a single object shared by the tests, so what an earlier test left in it
        // is dropped before its tables are copied.
        host.Reset();
        hx::host::CopyTable(hx::host::ConsoleInterface, host.ConsoleTable(), hx::host::kConsoleEntries);
        hx::host::CopyTable(hx::host::ClientEngineFunctions, host.ClientTable(), hx::host::kClientEntries);
    }
    // The music players are not tied to one client object. The test's local client is already
    // destroyed when this runs.
    void TearDown() override { hx::client::DestroyMusicPlayers(); }
    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
};

TEST_F(SlotCalls, OverridesAreReachedFromInside) {
    Recording client;
    client.HUD_Init();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"Shutdown", "Init"}));

    auto definition = std::make_unique<hx::SoundDefinition>();
    definition->name = "a";
    definition->blend = "b";
    // The largest float, so that no distance counts as far; a far play would start no companion.
    definition->maxDistance = 3.4028235e38f;
    client.StoreDefinition(0, std::move(definition));

    // Drops the Shutdown and Init that HUD_Init recorded.
    client.calls.clear();
    client.PlaySound("x", 0, 0, 0, 3, false);
    client.PlaySoundWithOverrides("y", 0, 0, 0, 1, 1, 4);
    client.StopSound("z", 5);
    client.PlayMusicTo(0, 0, 0, "m", true);
    client.Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    // The qualified call bypasses the override, so no play of index 0 is recorded. The base then
    // looks up the blend "b" and plays it through the virtual methods, which adds the last two
    // entries, with entity 6 handed on.
    client.CSoundSystemClient::PlaySoundByIndex(0, 0, 0, 0, 6, false);  // its companion by slot
    EXPECT_EQ(client.calls, (std::vector<std::string>{
                                "GetSoundIndex x", "PlaySoundByIndex 1 3", "GetSoundIndex y",
                                "PlaySoundByIndex 1 4", "GetSoundIndex z", "StopSoundByIndex 1 5",
                                "PlayMusic m loop", "UpdateAttachedVoices", "GetSoundIndex b",
                                "PlaySoundByIndex 1 6"}));
}

TEST_F(SlotCalls, HandlersCallTheSlotsOfTheObjectThatHookedThem) {
    Recording client;
    client.HUD_Init();
    client.calls.clear();
    // The leading 2 comes back as the index and the final 9 as the entity. In the music message
    // the name ends at its zero byte and the 1 after it asks for looping.
    host.DeliverMessage("PlaySS", {2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 9});
    host.DeliverMessage("StopSS", {2, 0, 0, 0, 9});
    host.DeliverMessage("PlayMus", {'m', 0, 1});
    host.DeliverMessage("StopMus", {});
    // A play that arrives as an event has no owner, so the entity recorded is 0.
    host.DeliverEvent("scripts/sounds.txt", -5, 0, 0, 0, 7);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"PlaySoundByIndex 2 9", "StopSoundByIndex 2 9",
                                                      "PlayMusic m loop", "StopMusic",
                                                      "PlaySoundByIndex 7 0"}));
}

// The options a caller hands to a slot call go to that call only: an
// override of PlaySoundByIndex that never reaches the base leaves nothing
// for the next play to pick up.
TEST_F(SlotCalls, OverridesEndWithTheCallTheyWereGivenTo) {
    Recording client;
    client.HUD_Init();
    auto definition = std::make_unique<hx::SoundDefinition>();
    definition->name = "a";
    // Volume and pitch both differ from the 1.0 and 2 given as overrides below, so a leftover of
    // either would show in the source.
    definition->vol = 0.5f;
    definition->maxDistance = 3.4028235e38f;
    hxtest::Tone tone;
    tone.seconds = 2;
    definition->clip = hxtest::ToneClip("a.wav", tone);
    // Checked before the move below, after which the local pointer is null.
    ASSERT_NE(definition->clip, nullptr);
    client.StoreDefinition(0, std::move(definition));

    client.PlaySoundWithOverrides("y", 0, 0, 0, 1.0f, 2, 0);  // index 1: the override stops there
    client.CSoundSystemClient::PlaySoundByIndex(0, 0, 0, 0, 0, false);
    // Slot 0 is the first voice of this client, because the play of "y" ended in the record. The
    // two-second tone keeps it playing while its source is read.
    ASSERT_TRUE(client.Voices().At(0).IsPlaying());
    const hx::audio::SourceState played = hx::audio::ReadSource(client.Voices().At(0));
    EXPECT_FLOAT_EQ(played.gain, 0.5f) << "the definition's volume, not the override's";
    EXPECT_FLOAT_EQ(played.pitch, 1.0f);
}

}  // namespace
