// The library loaded as a game module would load it, with the host
// simulator's file system pointed at a game directory, both engine tables
// connected and the server's Init called. Header only: tests that use it
// link hxhost_sim.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GameSession.h"
#include "support/TestPaths.h"

namespace hxtest {

class SoundModuleHost {
public:
    // Call from SetUp (uses gtest assertions).
    void Start(const std::string& gameDirectory) {
        ASSERT_EQ(session.Start({gameDirectory, FileSystemPath(), ModulePath()}), "");
    }

    static hxsim::HostSimulator& host() { return hxsim::HostSimulator::Get(); }
    ISoundSystem* server() const { return session.Server(); }
    ISoundSystem* client() const { return session.Client(); }

    hxsim::GameSession session;
};

}  // namespace hxtest
