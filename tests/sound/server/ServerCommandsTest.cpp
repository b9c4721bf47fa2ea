// The server sound system as a game's server module drives it: what the host
// sees of each command, byte for byte, and what it prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/SoundModuleHost.h"
#include "support/SoundScripts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the server sound system through its interface and compares what reaches a simulated host:
// event playbacks, messages with their exact bytes, and printed lines. SetUp starts the module on
// a game directory with three definitions, registers the messages, precaches the event and loads
// the script, then clears the host's records so that a test sees only its own traffic. Playing a
// sound goes out as an event playback, while stopping a sound and all music commands go out as
// messages. Calls by name first turn the name into an index, with alpha, beta and gamma numbered
// 0, 1 and 2.
class ServerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        game.Write("scripts/sounds.txt", hxtest::SoundScript()
                                             .Definition("alpha")
                                             .Definition("beta")
                                             .Definition("gamma")
                                             .Text());
        // If starting fails, this leaves SetUp at once, and GoogleTest then skips the test body,
        // so the server pointer is not used while null.
        ASSERT_NO_FATAL_FAILURE(sound.Start(game.Path()));
        server = sound.server();
        server->RegisterMessages();
        server->PrecacheSoundEvent();
        server->LoadScripts(false);
        host.ClearSent();
        host.ClearPrints();
    }

    // The host assigns the event's number, so it is looked up by script path and not written into
    // the tests.
    unsigned short SoundEvent() const { return host.PrecachedEvents().at("scripts/sounds.txt"); }

    // Members are destroyed in reverse order, so the module host goes before the directory it was
    // started on.
    hxtest::GameDirectory game{"server-commands"};
    hxtest::SoundModuleHost sound;
    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
    ISoundSystem* server = nullptr;
};

TEST_F(ServerCommands, RegistersTheFourMessagesInOrderAndPrecachesTheEvent) {
    const auto& ids = host.RegisteredMessages();
    ASSERT_EQ(ids.size(), 4u);
    // The simulator numbers registrations in the order they arrive.
    EXPECT_LT(ids.at("PlaySS"), ids.at("StopSS"));
    EXPECT_LT(ids.at("StopSS"), ids.at("PlayMus"));
    EXPECT_LT(ids.at("PlayMus"), ids.at("StopMus"));
    ASSERT_EQ(host.PrecachedEvents().size(), 1u);
    EXPECT_EQ(host.PrecachedEvents().count("scripts/sounds.txt"), 1u);
}

TEST_F(ServerCommands, PlaybackCarriesTheTwelveArguments) {
    // The entity gets 9, 9, 9 while the call passes 1, 2, 3, so an origin taken from the entity
    // would fail the checks below.
    host.SetEntity(4, 9, 9, 9);
    struct Case {
        int entity;
        bool flag;
        int flags;
        int invokerEntity;
    } cases[] = {{0, false, 2, 0}, {0, true, 2, 0}, {4, false, 2, 4}, {4, true, 3, 4}};
    // Flags are 2, and 3 only when both an entity and the flag are given: with entity 0 there is
    // no invoker and the flag changes nothing.
    for (const Case& c : cases) {
        // This clears the playbacks as well, which is why each round expects exactly one.
        host.ClearSent();
        server->PlaySoundByIndex(12, 1.0f, 2.0f, 3.0f, c.entity, c.flag);
        ASSERT_EQ(host.Playbacks().size(), 1u);
        const hxsim::EventPlayback& p = host.Playbacks()[0];
        SCOPED_TRACE("entity " + std::to_string(c.entity) + " flag " + std::to_string(c.flag));
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.invoker != nullptr, c.entity != 0);
        EXPECT_EQ(p.invokerEntity, c.invokerEntity);
        EXPECT_EQ(p.eventIndex, SoundEvent());
        EXPECT_EQ(p.delay, 0.0f);
        EXPECT_EQ(p.origin[0], 1.0f);
        EXPECT_EQ(p.origin[1], 2.0f);
        EXPECT_EQ(p.origin[2], 3.0f);
        EXPECT_EQ(p.angles[0], 0.0f);
        EXPECT_EQ(p.angles[1], 0.0f);
        EXPECT_EQ(p.angles[2], 0.0f);
        EXPECT_EQ(p.fparam1, 0.0f);
        EXPECT_EQ(p.fparam2, 0.0f);
        // The sound index is the only argument besides the origin and the invoker that varies with
        // the call; 12 is beyond the three loaded definitions and is sent all the same.
        EXPECT_EQ(p.iparam1, 12);
        EXPECT_EQ(p.iparam2, 0);
        EXPECT_EQ(p.bparam1, 0);
        EXPECT_EQ(p.bparam2, 0);
        EXPECT_TRUE(host.SentMessages().empty());
    }
}

// Playing by index does not consult the table. Even 65535, which the calls by name treat as not
// registered, goes out, and 70000 arrives whole although it does not fit in 16 bits.
TEST_F(ServerCommands, PlaybackSendsAnyIndexUnchecked) {
    server->PlaySoundByIndex(65535, 0, 0, 0, 0, false);
    server->PlaySoundByIndex(70000, 0, 0, 0, 0, false);
    ASSERT_EQ(host.Playbacks().size(), 2u);
    EXPECT_EQ(host.Playbacks()[0].iparam1, 65535);
    EXPECT_EQ(host.Playbacks()[1].iparam1, 70000);
    EXPECT_TRUE(host.Prints().empty());
}

TEST_F(ServerCommands, PlaySoundByNameGoesThroughItsIndex) {
    host.SetEntity(5, 0, 0, 0);
    server->PlaySound("beta", -4.5f, 0.25f, 8.0f, 5, true);
    // The flag is set here too, but without an entity the flags stay at 2.
    server->PlaySound("gamma", 0, 0, 0, 0, true);
    ASSERT_EQ(host.Playbacks().size(), 2u);
    EXPECT_EQ(host.Playbacks()[0].iparam1, 1);
    EXPECT_EQ(host.Playbacks()[0].flags, 3);
    EXPECT_EQ(host.Playbacks()[0].invokerEntity, 5);
    EXPECT_EQ(host.Playbacks()[0].origin[0], -4.5f);
    EXPECT_EQ(host.Playbacks()[0].origin[1], 0.25f);
    EXPECT_EQ(host.Playbacks()[0].origin[2], 8.0f);
    EXPECT_EQ(host.Playbacks()[1].iparam1, 2);
    EXPECT_EQ(host.Playbacks()[1].flags, 2);
    EXPECT_EQ(host.Playbacks()[1].invoker, nullptr);
    EXPECT_TRUE(host.Prints().empty());
}

// The name is looked up before the entity is tested, so an unknown name with entity 0 gets the
// message about registration. A null name is reported as (null) and sends nothing.
TEST_F(ServerCommands, UnregisteredNamesArePrintedAndNothingIsSent) {
    server->PlaySound("Alpha", 0, 0, 0, 3, false);  // letter case counts on the server
    server->StopSound("missing", 0);                // not the un-owned message
    server->StopSound("missing", 3);
    server->PlaySound(nullptr, 0, 0, 0, 0, false);
    const std::vector<std::string> expected = {"Alpha has not been registered in sounds.txt\n",
                                               "missing has not been registered in sounds.txt\n",
                                               "missing has not been registered in sounds.txt\n",
                                               "(null) has not been registered in sounds.txt\n"};
    EXPECT_EQ(host.Prints(), expected);
    EXPECT_TRUE(host.Playbacks().empty());
    EXPECT_TRUE(host.SentMessages().empty());
}

TEST_F(ServerCommands, StopMessagesAreFiveBytes) {
    server->StopSoundByIndex(7, 3);
    server->StopSoundByIndex(7, 0);    // not tested: entity 0 is sent
    server->StopSoundByIndex(258, 300);  // the entity travels as one byte
    server->StopSound("gamma", 9);
    ASSERT_EQ(host.SentMessages().size(), 4u);
    // Four bytes of index, lowest first, then one byte of entity. 258 is 1 * 256 + 2 and gives 2,
    // 1, 0, 0; entity 300 keeps only 300 - 256 = 44.
    const Bytes bodies[] = {{7, 0, 0, 0, 3}, {7, 0, 0, 0, 0}, {2, 1, 0, 0, 44}, {2, 0, 0, 0, 9}};
    for (int i = 0; i < 4; ++i) {
        const hxsim::SentMessage& m = host.SentMessages()[i];
        EXPECT_EQ(m.name, "StopSS");
        EXPECT_EQ(m.destination, 0);
        EXPECT_FALSE(m.hasOrigin);
        EXPECT_TRUE(m.entityArgumentNull);
        EXPECT_EQ(m.body, bodies[i]) << "message " << i;
    }
    EXPECT_TRUE(host.Prints().empty());
}

TEST_F(ServerCommands, StoppingAnUnownedSoundByNameIsRefused) {
    // alpha is registered, so only the entity 0 can cause the refusal. Stopping by index has no
    // such test and sends the message.
    server->StopSound("alpha", 0);
    EXPECT_EQ(host.Prints(), std::vector<std::string>{"Cannot stop un-owned sounds (index = 0)\n"});
    EXPECT_TRUE(host.SentMessages().empty());
}

TEST_F(ServerCommands, MusicMessages) {
    server->PlayMusicTo(1.0f, 2.0f, 3.0f, "intro", true);
    server->PlayMusic("intro", false);
    server->PlayMusic("", true);
    server->StopMusic();
    const auto& sent = host.SentMessages();
    ASSERT_EQ(sent.size(), 4u);

    EXPECT_EQ(sent[0].name, "PlayMus");
    EXPECT_EQ(sent[0].destination, 7);
    ASSERT_TRUE(sent[0].hasOrigin);
    EXPECT_EQ(sent[0].origin[0], 1.0f);
    EXPECT_EQ(sent[0].origin[1], 2.0f);
    EXPECT_EQ(sent[0].origin[2], 3.0f);
    // The body is the name, its closing zero and one byte for looping. The position travels as the
    // message's origin and takes no room in the body.
    EXPECT_EQ(sent[0].body, (Bytes{'i', 'n', 't', 'r', 'o', 0, 1}));

    EXPECT_EQ(sent[1].name, "PlayMus");
    EXPECT_EQ(sent[1].destination, 2);
    EXPECT_FALSE(sent[1].hasOrigin);
    EXPECT_EQ(sent[1].body, (Bytes{'i', 'n', 't', 'r', 'o', 0, 0}));
    // An empty name is not refused: just the closing zero and the loop byte remain.
    EXPECT_EQ(sent[2].body, (Bytes{0, 1}));

    EXPECT_EQ(sent[3].name, "StopMus");
    EXPECT_EQ(sent[3].destination, 2);
    EXPECT_FALSE(sent[3].hasOrigin);
    EXPECT_TRUE(sent[3].body.empty());
    for (const auto& m : sent) EXPECT_TRUE(m.entityArgumentNull);
}

// Found by fuzz_server_commands: a client reads a text up to a byte 255 or
// 2047 characters and takes the next byte for the loop flag, so such a name
// played other music, or looped when it should not. The server refuses it.
TEST_F(ServerCommands, MusicNamesAClientWouldCutShortAreRefused) {
    // The longest name that is still accepted; its body adds the closing zero and the loop byte,
    // 2049 bytes in all.
    const std::string longest(2047, 'm');
    server->PlayMusic(longest.c_str(), false);
    ASSERT_EQ(host.SentMessages().size(), 1u);
    EXPECT_EQ(host.SentMessages()[0].body.size(), 2047u + 2);
    EXPECT_TRUE(host.Prints().empty());
    host.ClearSent();

    const std::string tooLong(2048, 'm');
    // A client would stop at the byte 255, play act1 and take the 1 behind it as the loop flag,
    // although the first call below asks for no looping.
    const std::string cut = std::string("act1\xFF") + "\x01";
    for (const std::string& name : {tooLong, cut}) {
        host.ClearPrints();
        server->PlayMusic(name.c_str(), false);
        server->PlayMusicTo(1, 2, 3, name.c_str(), true);
        EXPECT_TRUE(host.SentMessages().empty()) << name.size();
        ASSERT_EQ(host.Prints().size(), 2u);
        // The print quotes at most 64 characters: the 2048 letters are cut to 64, while the six
        // bytes of the other name appear in full.
        EXPECT_EQ(host.Prints()[0], "refusing music " + name.substr(0, 64) +
                                        ": a music name travels to the clients with fewer than 2048 "
                                        "characters and no byte 255\n");
    }
}

TEST_F(ServerCommands, ClientSideSlotsDoNothingOnTheServer) {
    // Called first, so the remaining calls and the lookup at the end run on a system that has been
    // told to shut down.
    server->Shutdown();
    server->PlaySoundWithOverrides("alpha", 1, 2, 3, 0.5f, 100, 4);
    server->HUD_Init();
    server->Update(1, 2, 3, 0, 1, 0, 0, 0, 0, 1);
    server->UseLocalVariant();
    EXPECT_TRUE(host.SentMessages().empty());
    EXPECT_TRUE(host.Playbacks().empty());
    EXPECT_TRUE(host.AllPrints().empty());
    EXPECT_EQ(server->GetSoundIndex("alpha"), 0u);  // Shutdown keeps the table
}

// An override of a slot is reached from inside the object too: swap in a
// copy of the object's slot table with slots 5 and 16 replaced.
SoundIndex g_ForcedIndex = 0;
// Kept at namespace scope because the plain functions put into the slots cannot carry a test's own
// state.
std::vector<SoundIndex> g_PlayedIndices;
// Slots are called as member functions: thiscall on 32-bit Windows.
#if defined(_WIN32) && defined(__i386__)
#define HX_SLOT_CALL __attribute__((thiscall))
#else
#define HX_SLOT_CALL
#endif
// The first parameter takes the place of the object pointer, so the signature and calling
// convention must match the member function in that slot.
SoundIndex HX_SLOT_CALL ForcedGetSoundIndex(ISoundSystem*, const char*) { return g_ForcedIndex; }
void HX_SLOT_CALL RecordPlayByIndex(ISoundSystem*, SoundIndex index, float, float, float, int, bool) {
    g_PlayedIndices.push_back(index);
}

TEST_F(ServerCommands, OperationsCallEachOtherThroughTheSlots) {
    // A reference to the object's own table pointer, taken to be its first word. Assigning to it
    // redirects this one object and leaves the shared table untouched.
    void**& slots = *reinterpret_cast<void***>(server);
    void** original = slots;
    void* copy[2 + 18];
    std::memcpy(copy, original - 2, sizeof copy);  // offset and type info precede slot 0
    // Slot 0 sits at copy[2], behind the two leading words, so slot n is at copy[2 + n].
    copy[2 + 5] = reinterpret_cast<void*>(&ForcedGetSoundIndex);
    copy[2 + 16] = reinterpret_cast<void*>(&RecordPlayByIndex);
    slots = copy + 2;

    // The name is in no script, so 42 can reach the recorder only if PlaySound takes its index
    // from slot 5 and plays through slot 16.
    g_ForcedIndex = 42;
    server->PlaySound("not-in-any-script", 0, 0, 0, 0, false);
    g_ForcedIndex = 2;
    server->StopSound("not-in-any-script", 6);
    // 65535 marks an unknown name. alpha is registered, yet PlaySound must believe the slot, print
    // the refusal and play nothing.
    g_ForcedIndex = 65535;
    server->PlaySound("alpha", 0, 0, 0, 0, false);
    // Restored before the checks, because the copy lives on the stack and a failed assertion would
    // leave the function with the object still pointing at it.
    slots = original;

    EXPECT_EQ(g_PlayedIndices, std::vector<SoundIndex>{42});
    ASSERT_EQ(host.SentMessages().size(), 1u);
    EXPECT_EQ(host.SentMessages()[0].body, (Bytes{2, 0, 0, 0, 6}));
    EXPECT_EQ(host.Prints(), std::vector<std::string>{"alpha has not been registered in sounds.txt\n"});
    EXPECT_TRUE(host.Playbacks().empty());
}

}  // namespace
