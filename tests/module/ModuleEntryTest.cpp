// The library as a game module sees it: dlopen, CreateInterface, connect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameModule.h"
#include "HostSimulator.h"
#include "support/TestPaths.h"

namespace {

// Loads the built module for each test, asks its factory for objects by version name, and connects
// tables to the shared interface as a host would. The simulator plays the host and records what is
// printed, so it is reset before the load. Connecting a console decides where later messages go,
// which makes the order of connects part of what is tested.
class ModuleEntry : public ::testing::Test {
protected:
    void SetUp() override {
        hxsim::HostSimulator::Get().Reset();
        ASSERT_EQ(module.Load(hxtest::ModulePath()), "");
    }
    hxsim::GameModule module;
    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
};

TEST_F(ModuleEntry, EachVersionNameGivesItsOwnObjectEveryTime) {
    CreateInterfaceFn create = module.Factory();
    const char* names[] = {"DebugOverlayV001", "HXSharedInterfaceV001", "SoundSystemV001",
                           "SoundSystemClientV001"};
    std::vector<void*> objects;
    for (const char* name : names) {
        // The start value -7 is neither result code, so a call that leaves the code untouched is
        // noticed.
        int code = -7;
        void* first = create(name, &code);
        EXPECT_NE(first, nullptr) << name;
        EXPECT_EQ(code, 0) << name;
        EXPECT_EQ(create(name, nullptr), first) << name;
        objects.push_back(first);
    }
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j) EXPECT_NE(objects[i], objects[j]);
}

TEST_F(ModuleEntry, OnlyExactNamesAreFound) {
    CreateInterfaceFn create = module.Factory();
    // The list has a name one character short and others one too long, so matching by prefix in
    // either direction would fail here.
    const char* wrong[] = {"soundsystemv001", "SoundSystemV00", "SoundSystemV0011", "SoundSystemV001 ",
                           "", "DebugOverlayV002"};
    for (const char* name : wrong) {
        int code = -7;
        EXPECT_EQ(create(name, &code), nullptr) << name;
        EXPECT_EQ(code, 1) << name;
        EXPECT_EQ(create(name, nullptr), nullptr) << name;
    }
    int code = -7;
    EXPECT_EQ(create(nullptr, &code), nullptr);
    EXPECT_EQ(code, 1);
}

TEST_F(ModuleEntry, ConnectPrintsThroughTheConsoleJustGiven) {
    module.ConnectServer();
    module.ConnectClient();
    // Each connect call passes the console first and the engine second, so the console line comes
    // twice.
    const std::vector<std::string> expected = {
        "\n\nConsole Interface Connected\n", "\n\nServer Engine Interface Connected\n",
        "\n\nConsole Interface Connected\n", "\n\nClient Engine Interface Connected\n"};
    EXPECT_EQ(host.Prints(), expected);
    EXPECT_TRUE(host.AltPrints().empty());
}

TEST_F(ModuleEntry, NullTablesAreIgnored) {
    module.Shared()->ConnectConsole(nullptr);
    module.Shared()->ConnectServerEngine(nullptr);
    module.Shared()->ConnectClientEngine(nullptr);
    EXPECT_TRUE(host.Prints().empty());
    // Engine connects before any console print nothing, and do not crash.
    module.Shared()->ConnectClientEngine(host.ClientTable());
    EXPECT_TRUE(host.Prints().empty());
}

// A second console table replaces the first copy.
std::vector<std::string>* g_SecondConsole = nullptr;
// A plain function pointer carries no state, so the list is reached through a global that must be
// set before the table is connected.
void SecondConsolePrint(const char* format, ...) { g_SecondConsole->push_back(format); }

TEST_F(ModuleEntry, LaterConnectReplacesTheWholeCopy) {
    module.ConnectServer();
    std::vector<std::string> second;
    g_SecondConsole = &second;
    void* table[7] = {};
    // Only slot 1 is filled, with the print function; a call through another slot would go to a
    // null pointer.
    table[1] = reinterpret_cast<void*>(&SecondConsolePrint);
    module.Shared()->ConnectConsole(table);
    module.Shared()->ConnectClientEngine(host.ClientTable());
    const std::vector<std::string> expected = {"\n\nConsole Interface Connected\n",
                                               "\n\nClient Engine Interface Connected\n"};
    EXPECT_EQ(second, expected);
    // The two are the console and server lines from ConnectServer.
    EXPECT_EQ(host.Prints().size(), 2u);  // only the first connects reached the simulator
}

}  // namespace
