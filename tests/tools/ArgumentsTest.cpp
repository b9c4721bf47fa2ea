// Bad command lines and missing inputs give one clear message and a non-zero exit.
#include <gtest/gtest.h>

#include "HxhostRunner.h"
#include "support/TestPaths.h"

namespace {

using hxtest::RunHxhost;

TEST(HxhostArguments, BadCommandLinesAreRefusedWithAMessage) {
    const std::string scratch = hxtest::ScratchDir("hxhost_arguments");
    hxtest::WriteFile(scratch + "/scene.txt", "\"scene\" { \"timeline\" { \"wait\" \"1\" } }\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "usage: hxhost play"},
        {{"frobnicate"}, "unknown command: frobnicate"},
        {{"play", "--bogus"}, "unknown argument for play: --bogus"},
        {{"check", "--game"}, "--game needs a value"},
        {{"check", "--script", "--json"}, "--script needs a value"},
        {{"play", "--live", "--out", "x.wav"}, "--out and --live exclude each other"},
        {{"play", "--game", scratch + "/no-such-game"}, "game directory " + scratch + "/no-such-game not found"},
        {{"check", "--game", scratch + "/no-such-game"}, "not found"},
        {{"play", "--game", scratch, "--scene", scratch + "/none.txt"}, "scene " + scratch + "/none.txt not found"},
        // OpenAL's configuration would cut this path at the "#" and write elsewhere.
        {{"play", "--game", scratch, "--scene", scratch + "/scene.txt", "--out", scratch + "/a#b.wav"},
         "the WAV path may not hold \"#\""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        auto r = RunHxhost(c.args);
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\nstderr: " << r.err;
        EXPECT_TRUE(r.out.empty()) << line;
    }
}

TEST(HxhostArguments, HelpPrintsTheUsageAndSucceeds) {
    auto r = RunHxhost({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("hxhost check [--game DIR] [--script PATH]... [--json]"), std::string::npos);
}

TEST(HxhostArguments, SceneProblemsAreListedWithTheirStep) {
    const std::string game = hxtest::ScratchDir("hxhost_bad_scene");
    hxtest::WriteFile(game + "/scene.txt",
                      "\"scene\" { \"timeline\" { \"play\" { \"sound\" \"x\" } \"dance\" { } "
                      "\"move\" { \"entity\" \"2\" \"to\" \"1 2\" } \"wait\" \"soon\" } }\n");
    auto r = RunHxhost({"play", "--game", game, "--quiet"});
    EXPECT_EQ(r.exitCode, 2);
    for (const char* expected : {"timeline/play (step 1): needs \"origin\" or \"entity\"",
                                 "timeline/dance (step 2): unknown step",
                                 "timeline/move (step 3): \"to\" is not three numbers: \"1 2\"",
                                 "timeline/wait (step 4): \"wait\" is not a number: \"soon\""})
        EXPECT_NE(r.err.find(expected), std::string::npos) << expected << "\n" << r.err;
}

}  // namespace
