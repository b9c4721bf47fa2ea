// The library loaded as a game module would load it, with the host
// simulator's file system pointed at a game directory and both engine
// tables connected. Header only: tests that use it link hxhost_sim.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GameModule.h"
#include "HostSimulator.h"
#include "support/TestPaths.h"

namespace hxtest {

class SoundModuleHost {
public:
    // Call from SetUp (uses gtest assertions).
    void Start(const std::string& gameDirectory) {
        host().Reset();
        host().SetGameDirectory(gameDirectory);
        ASSERT_TRUE(host().LoadFileSystemModule(FileSystemPath()));
        ASSERT_EQ(module.Load(ModulePath()), "");
        module.ConnectServer();
        module.ConnectClient();
        server()->Init();  // loads the host file system for the whole module
        host().ClearPrints();
    }

    static hxsim::HostSimulator& host() { return hxsim::HostSimulator::Get(); }
    ISoundSystem* server() const { return module.Server(); }
    ISoundSystem* client() const { return module.Client(); }

    hxsim::GameModule module;
};

}  // namespace hxtest
