// A CSoundSystemClient of the test's own, with the module objects it needs
// (key-values system, escape tables, clip buffer cache) built in the module's
// order, the host simulator's console and client tables connected, and the
// host file system serving a fresh game directory. For tests that inspect
// the client's definitions. Header-only: link hx_services and hxhost_sim.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostSimulator.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "support/SoundScripts.h"
#include "support/TestPaths.h"

namespace hxtest {

class SoundClientTest : public ::testing::Test {
protected:
    explicit SoundClientTest(const std::string& gameName = "sound-client") : game(gameName) {}

    void SetUp() override {
        host().Reset();
        host().SetGameDirectory(game.Path());
        ASSERT_TRUE(host().LoadFileSystemModule(FileSystemPath()));
        m_keyValues.emplace(host().ConsoleTable());
        hx::g_SoundBufferCache.Construct();
        hx::CHXShared().ConnectClientEngine(host().ClientTable());
        ASSERT_TRUE(hx::fs::LoadFileSystem());
        client = std::make_unique<hx::CSoundSystemClient>();
        host().ClearPrints();
    }

    void TearDown() override {
        client.reset();
        hx::g_SoundBufferCache.Destroy();
        m_keyValues.reset();
    }

    static hxsim::HostSimulator& host() { return hxsim::HostSimulator::Get(); }
    ISoundSystem* sound() const { return client.get(); }

    const hx::DefinitionTable::Map& Definitions() const {
        return client->Definitions();
    }
    // The definition stored under index (test fails when there is none).
    const hx::SoundDefinition& At(SoundIndex index) const {
        static const hx::SoundDefinition kMissing;
        auto it = client->Definitions().find(index);
        EXPECT_TRUE(it != client->Definitions().end() && it->second) << "no definition " << index;
        return it != client->Definitions().end() && it->second ? *it->second : kMissing;
    }
    // The definition named name (the first in index order).
    const hx::SoundDefinition& Named(const std::string& name) const {
        for (const auto& [index, definition] : client->Definitions())
            if (definition && definition->name == name) return *definition;
        ADD_FAILURE() << "no definition named " << name;
        static const hx::SoundDefinition kMissing;
        return kMissing;
    }

    // Writes the main script and loads it (unforced).
    void Load(const std::string& mainScript) {
        game.Write("scripts/sounds.txt", mainScript);
        client->LoadScripts(false);
    }

    GameDirectory game;
    std::unique_ptr<hx::CSoundSystemClient> client;

private:
    std::optional<hx::KeyValuesRuntime> m_keyValues;
};

}  // namespace hxtest
