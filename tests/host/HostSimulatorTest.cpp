// The host simulator records and delivers exactly what a library hands it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HostSimulator.h"

namespace {

using hxsim::HostSimulator;

// Reads one slot of an engine table as a bare pointer and casts it to the signature the caller
// names. Nothing checks that signature against the slot, so index and type must be changed
// together.
template <class Fn>
Fn Entry(void* table, int index) {
    return reinterpret_cast<Fn>(static_cast<void**>(table)[index]);
}

// The simulator is one shared instance, so SetUp clears it before each test; otherwise prints,
// messages and entities left by one test would show up in the next.
class Host : public ::testing::Test {
protected:
    void SetUp() override { host.Reset(); }
    HostSimulator& host = HostSimulator::Get();
};

TEST_F(Host, ConsoleEntriesRecordFormattedTextSeparately) {
    using Print = void (*)(const char*, ...);
    // Slot 1 feeds Prints and slot 2 feeds AltPrints, while AllPrints joins both in call order,
    // here "a has 3\n" followed by "alt 1.5".
    Entry<Print>(host.ConsoleTable(), 1)("%s has %d\n", "a", 3);
    Entry<Print>(host.ConsoleTable(), 2)("alt %.1f", 1.5);
    EXPECT_EQ(host.Prints(), std::vector<std::string>{"a has 3\n"});
    EXPECT_EQ(host.AltPrints(), std::vector<std::string>{"alt 1.5"});
    EXPECT_EQ(host.AllPrints(), "a has 3\nalt 1.5");
}

TEST_F(Host, MessagesAreRecordedAsOnTheWireAndDeliveredByName) {
    void* server = host.ServerTable();
    // The id returned by registration is what ties the message begun below to the name "StopSS",
    // under which it is recorded and delivered.
    int id = Entry<int (*)(const char*, int)>(server, 75)("StopSS", -1);
    float origin[3] = {1, 2, 3};
    Entry<void (*)(int, int, const float*, void*)>(server, 46)(7, id, origin, nullptr);
    // The three writes give eight bytes: the long goes low byte first as 4, 3, 2, 1, the byte
    // write keeps only 0xFF of 0x1FF, and the string adds its terminating zero after 'a' and 'b'.
    Entry<void (*)(int)>(server, 51)(0x01020304);
    Entry<void (*)(int)>(server, 48)(0x1FF);
    Entry<void (*)(const char*)>(server, 54)("ab");
    Entry<void (*)()>(server, 47)();

    ASSERT_EQ(host.SentMessages().size(), 1u);
    const auto& m = host.SentMessages()[0];
    EXPECT_EQ(m.name, "StopSS");
    EXPECT_EQ(m.destination, 7);
    EXPECT_TRUE(m.hasOrigin);
    EXPECT_EQ(m.origin[2], 3.0f);
    EXPECT_EQ(m.body, (std::vector<std::uint8_t>{4, 3, 2, 1, 0xFF, 'a', 'b', 0}));

    // The handler is passed as a plain function pointer, so its lambda cannot capture; static
    // variables carry the result out instead.
    static std::vector<std::uint8_t> received;
    static std::string receivedName;
    auto handler = [](const char* name, int size, void* body) -> int {
        receivedName = name;
        received.assign(static_cast<std::uint8_t*>(body), static_cast<std::uint8_t*>(body) + size);
        return 1;
    };
    Entry<int (*)(const char*, int (*)(const char*, int, void*))>(host.ClientTable(), 18)("StopSS", handler);
    // Pump returns how many deliveries it made. The reference m is still read afterwards, so
    // pumping must leave the log of sent messages in place.
    EXPECT_EQ(host.Pump(), 1);
    EXPECT_EQ(receivedName, "StopSS");
    EXPECT_EQ(received, m.body);
    EXPECT_EQ(host.Pump(), 0);  // delivered once
}

TEST_F(Host, EventPlaybackBuildsTheRecordTheClientReads) {
    void* server = host.ServerTable();
    auto index = Entry<unsigned short (*)(int, const char*)>(server, 122)(1, "scripts/sounds.txt");
    // The invoker travels as an entity record pointer, and the playback log turns it back into
    // entity number 4.
    void* invoker = Entry<void* (*)(int)>(server, 72)(4);
    float origin[3] = {1, 2, 3}, angles[3] = {0, 0, 0};
    using Playback = void (*)(int, void*, unsigned short, float, const float*, const float*, float,
                              float, int, int, int, int);
    // The values checked later are flags 3, the y of origin, which is 2, and the first integer
    // parameter, 12.
    Entry<Playback>(server, 123)(3, invoker, index, 0.0f, origin, angles, 0, 0, 12, 0, 0, 0);

    ASSERT_EQ(host.Playbacks().size(), 1u);
    EXPECT_EQ(host.Playbacks()[0].invokerEntity, 4);
    EXPECT_EQ(host.Playbacks()[0].flags, 3);

    static std::vector<std::uint8_t> record;
    auto callback = [](void* r) {
        // The whole record is copied inside the callback, so the checks after Pump don't depend on
        // how long the pointer stays valid.
        record.assign(static_cast<std::uint8_t*>(r), static_cast<std::uint8_t*>(r) + hx::host::kEventRecordSize);
    };
    Entry<void (*)(const char*, void (*)(void*))>(host.ClientTable(), 69)("scripts/sounds.txt", callback);
    EXPECT_EQ(host.Pump(), 1);
    int entity, iparam;
    float y;
    // Fields are read at fixed byte offsets, the way a client sees the record: entity at 4, the
    // second origin component at 12, the first integer parameter at 56.
    std::memcpy(&entity, record.data() + 4, 4);
    std::memcpy(&y, record.data() + 12, 4);
    std::memcpy(&iparam, record.data() + 56, 4);
    EXPECT_EQ(entity, 4);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(iparam, 12);
}

TEST_F(Host, ClientRecordsRandomAndConsoleVariables) {
    void* client = host.ClientTable();
    // Of these arguments, z = 3 must appear at byte 2896 of the entity record and 42 at byte 700;
    // entity 8 is never set, so its lookup gives null.
    host.SetEntity(7, 1, 2, 3, 42);
    void* record = Entry<void* (*)(int)>(client, 53)(7);
    ASSERT_NE(record, nullptr);
    float z;
    int compare;
    std::memcpy(&z, static_cast<char*>(record) + 2896, 4);
    std::memcpy(&compare, static_cast<char*>(record) + 700, 4);
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(compare, 42);
    EXPECT_EQ(Entry<void* (*)(int)>(client, 53)(8), nullptr);
    EXPECT_NE(Entry<void* (*)()>(client, 51)(), nullptr);
    host.ClearLocalPlayer();
    EXPECT_EQ(Entry<void* (*)()>(client, 51)(), nullptr);

    host.SetTime(2.5f);
    EXPECT_EQ(Entry<float (*)()>(client, 54)(), 2.5f);

    auto randInt = Entry<int (*)(int, int)>(client, 68);
    auto randFloat = Entry<float (*)(float, float)>(client, 67);
    host.SeedRandom(9);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(randInt(0, 3));
    // Seeding again with the same value must replay the same 20 numbers.
    host.SeedRandom(9);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(randInt(0, 3), first[i]);
    for (int v : first) EXPECT_TRUE(v >= 0 && v <= 3);
    host.QueueRandomFloat(0.75f);
    EXPECT_EQ(randFloat(0.5f, 1.0f), 0.75f);
    const auto& log = host.RandomRequests();
    // 20 + 20 integer requests and one float make 41: reseeding does not clear the log, and a
    // queued answer is logged like a drawn one.
    ASSERT_EQ(log.size(), 41u);
    EXPECT_TRUE(log.back().isFloat);
    EXPECT_EQ(log.back().low, 0.5);
    EXPECT_EQ(log.back().high, 1.0);

    host.SetConVar("volume", 0.25f);
    void* cvar = Entry<void* (*)(const char*)>(client, 72)("volume");
    float value;
    // The float value lies 12 bytes into the variable's record.
    std::memcpy(&value, static_cast<char*>(cvar) + 12, 4);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(Entry<void* (*)(const char*)>(client, 72)("nosuch"), nullptr);
}

TEST_F(Host, ResetForgetsEverything) {
    Entry<void (*)(const char*, ...)>(host.ConsoleTable(), 1)("x");
    Entry<int (*)(const char*, int)>(host.ServerTable(), 75)("PlaySS", -1);
    host.SetEntity(9, 0, 0, 0);
    // Each kind of state was filled above, so the empty results below come from Reset and not from
    // a fresh simulator.
    host.Reset();
    EXPECT_TRUE(host.Prints().empty());
    EXPECT_TRUE(host.RegisteredMessages().empty());
    EXPECT_EQ(host.EntityRecord(9), nullptr);
    EXPECT_NE(host.EntityRecord(1), nullptr);  // the local player is back
}

using HostDeath = Host;
// EXPECT_DEATH runs each call in a child process and matches its error output, so one test can
// check all three tables.
TEST_F(HostDeath, AnUnlistedEntryFailsAtOnceNamingItself) {
    EXPECT_DEATH(Entry<void (*)()>(host.ClientTable(), 3)(), "client engine entry 3");
    EXPECT_DEATH(Entry<void (*)()>(host.ServerTable(), 100)(), "server engine entry 100");
    EXPECT_DEATH(Entry<void (*)()>(host.ConsoleTable(), 0)(), "console entry 0");
}

}  // namespace
