// Bad command lines and missing inputs give one clear message and a non-zero
// exit; help and the version are asked for and succeed.
#include <gtest/gtest.h>

#include "HxhostRunner.h"
#include "ProjectVersion.h"
#include "support/TestPaths.h"

namespace {

using hxtest::RunHxhost;

// The tests run hxhost with tables of command lines and compare its exit status, stdout and stderr
// with fixed expectations. A refused command line must give status 2, a message on stderr and an
// empty stdout; help and version must give status 0 with an empty stderr. The later tests work on
// game folders: one starts the program inside a folder to see which game it picks by default, the
// other rewrites one scene file per case and plays it. Messages are matched as substrings, so a
// row pins the words it names and not the whole output.
TEST(HxhostArguments, BadCommandLinesAreRefusedWithAMessage) {
    const std::string scratch = hxtest::ScratchDir("hxhost_arguments");
    // The last row names this scene, so that the refusal it meets is about the WAV path and not
    // about a scene that is not there.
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
        {{"play", "--realtime", "--live"}, "--realtime and --live exclude each other"},
        {{"play", "--game", scratch + "/no-such-game"}, "game directory " + scratch + "/no-such-game not found"},
        {{"check", "--game", scratch + "/no-such-game"}, "not found"},
        {{"play", "--game", scratch, "--scene", scratch + "/none.txt"}, "scene " + scratch + "/none.txt not found"},
        {{"play", "--game", scratch, "--scene", scratch}, "scene " + scratch + " is a directory"},
        {{"help", "frob"}, "no help on frob; topics are play, check and lsp"},
        {{"help", "play", "check"}, "help takes one topic"},
        {{"--version", "extra"}, "--version takes no arguments"},
        // OpenAL's configuration would cut this path at the "#" and write elsewhere.
        {{"play", "--realtime", "--game", scratch, "--scene", scratch + "/scene.txt", "--out", scratch + "/a#b.wav"},
         "the WAV path may not hold \"#\""},
    };
    for (const Case& c : cases) {
        // The joined arguments label a failing row; for the first row, which has no arguments, the
        // label is empty.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        auto r = RunHxhost(c.args);
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\nstderr: " << r.err;
        // Even the usage text for a bare hxhost belongs on stderr, so a caller that reads stdout
        // gets nothing from a refused command.
        EXPECT_TRUE(r.out.empty()) << line;
    }
}

// Help is reached by option, by command and from behind other options: "play --quiet -h" must
// still print the help of play instead of playing. The version row includes the newline after the
// number, so extra text behind the version would fail it.
TEST(HxhostArguments, HelpAndVersionPrintOnStdoutAndSucceed) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"--help"}, {"hxhost check [--game DIR] [--script PATH]... [--json]", "otherwise ./demo"}},
        {{"help"}, {"usage: hxhost play", "hxhost help | --help | --version"}},
        {{"help", "play"}, {"--realtime", "Exit status:", "130 stopped by Ctrl-C"}},
        {{"play", "--help"}, {"usage: hxhost play", "holds scripts/sounds.txt, otherwise ./demo", "--live"}},
        {{"play", "--quiet", "-h"}, {"usage: hxhost play"}},
        {{"check", "--help"}, {"usage: hxhost check", "--script PATH", "otherwise ./demo"}},
        {{"--version"}, {std::string("hxhost ") + HX_VERSION + "\n"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        auto r = RunHxhost(c.args);
        EXPECT_EQ(r.exitCode, 0) << line << r.err;
        EXPECT_TRUE(r.err.empty()) << line << r.err;
        // A row may expect several pieces, and they are searched independently, so their order in
        // the output does not matter.
        for (const std::string& e : c.expected) EXPECT_NE(r.out.find(e), std::string::npos) << line << "\n" << r.out;
    }
}

TEST(HxhostArguments, TheCurrentDirectoryIsTheGameWhenItHoldsTheSoundScript) {
    const std::string game = hxtest::ScratchDir("hxhost_cwd_game");
    hxtest::WriteToneGame(game);
    // Neither --game nor --scene is given below, so play has to find the folder and this scene.txt
    // by itself. The scene is kept to a fraction of a second.
    hxtest::WriteFile(game + "/scene.txt", "\"scene\" { \"duration\" \"0.2\" \"timeline\" { \"wait\" \"0.1\" } }\n");
    // The second argument is the directory the program starts in; the default game depends on it
    // alone here.
    auto played = hxtest::RunProgram({hxtest::HxhostPath(), "play", "--quiet"}, game);
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
    // The report must name the full path of the folder and not a relative one. The column spacing
    // after "game" is part of the match, so a change to the report's layout shows up here.
    EXPECT_NE(played.out.find("game                " + game + "\n"), std::string::npos) << played.out;
    auto checked = hxtest::RunProgram({hxtest::HxhostPath(), "check"}, game);
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("hxhost check: " + game + "\n"), std::string::npos) << checked.out;
    // Elsewhere the default is ./demo.
    auto elsewhere = hxtest::RunProgram({hxtest::HxhostPath(), "play", "--quiet"}, game + "/sound");
    // The sound folder of the same game holds no scripts/sounds.txt, so the search does not climb
    // to the parent: it falls back to demo, which does not exist there, and play ends with status
    // 2.
    EXPECT_EQ(elsewhere.exitCode, 2);
    EXPECT_NE(elsewhere.err.find("game directory demo not found"), std::string::npos) << elsewhere.err;
}

TEST(HxhostArguments, SceneProblemsAreListedWithTheirStep) {
    const std::string game = hxtest::ScratchDir("hxhost_bad_scene");
    struct Case {
        std::string scene;
        std::vector<std::string> expected;
    } cases[] = {
        {"\"scene\" { \"timeline\" { \"play\" { \"sound\" \"x\" } \"dance\" { } "
         "\"move\" { \"entity\" \"2\" \"to\" \"1 2\" } \"wait\" \"soon\" } }\n",
         {"timeline/play (step 1, line 1): needs \"origin\" or \"entity\"", "timeline/dance (step 2, line 1): unknown step",
          "timeline/move (step 3, line 1): \"to\" is not three numbers: \"1 2\"",
          "timeline/wait (step 4, line 1): \"wait\" is not a number: \"soon\""}},
        // A typo is an error, not a silent default; so is a direction of zero length.
        {"\"scene\" { \"listener\" { \"forward\" \"0 0 0\" } \"timeline\" { "
         "\"play\" { \"sond\" \"x\" \"origin\" \"0 0 0\" } \"listener\" { \"forward\" \"0 0 0\" } "
         "\"sphere\" { \"origin\" \"0 0 0\" \"radius\" \"4\" \"widht\" \"3\" } } }\n",
         {"listener (line 1): \"forward\" is the zero vector",
          "timeline/play (step 1, line 1): unknown key \"sond\"; play takes at, sound, origin, entity, side, local, volume, pitch",
          "timeline/listener (step 2, line 1): \"forward\" is the zero vector",
          "timeline/sphere (step 3, line 1): unknown key \"widht\""}},
        {"\"scene\" { \"durration\" \"5\" \"camera\" { \"veiw\" \"top\" } \"timeline\" { \"wait\" \"1\" } }\n",
         {"scene (line 1): unknown key \"durration\"; a scene takes title, duration,", "camera (line 1): unknown key \"veiw\""}},
        {"\"scene\" { \"duration\" \"0\" \"timeline\" { \"wait\" \"1\" } }\n", {"scene (line 1): \"duration\" must be above 0"}},
        // Steps and parse errors say their line.
        {"\"scene\"\n{\n    \"timeline\"\n    {\n        \"wait\" { \"for\" \"1\" \"x\" }\n\n        \"dance\" { }\n    }\n}\n",
         {"line 5: RecursiveLoadFromBuffer:", "timeline/dance (step 2, line 7): unknown step"}},
        {"\"scene\" { \"duration\" \"-2\" \"timeline\" { \"wait\" \"1\" } }\n", {"scene (line 1): \"duration\" must be above 0"}},
        {"\"scene\" { \"duration\" \"abc\" \"timeline\" { \"wait\" \"1\" } }\n",
         {"scene (line 1): \"duration\" is not a number: \"abc\""}},
        // Found by fuzz_scenes: whole numbers beyond an int were converted all the same (undefined).
        {"\"scene\" { \"picture\" { \"width\" \"3e9\" } \"timeline\" { \"entity\" { \"entity\" \"1e20\" "
         "\"origin\" \"0 0 0\" } \"sphere\" { \"origin\" \"0 0 0\" \"slices\" \"-2147483649\" } } }\n",
         {"picture (line 1): \"width\" is out of range: ", "timeline/entity (step 1, line 1): \"entity\" is out of range: ",
          "timeline/sphere (step 2, line 1): \"slices\" is out of range: \"-2147483649\""}},
    };
    for (const Case& c : cases) {
        // The cases share one folder, and each replaces the scene of the case before it. No sound
        // script is written, so the scene's messages must come without one.
        hxtest::WriteFile(game + "/scene.txt", c.scene);
        auto r = RunHxhost({"play", "--game", game, "--quiet"});
        EXPECT_EQ(r.exitCode, 2) << c.scene;
        // Messages beyond the expected ones do not fail a case; a missing one does.
        for (const std::string& expected : c.expected)
            EXPECT_NE(r.err.find(expected), std::string::npos) << expected << "\n" << r.err;
    }
}

}  // namespace
