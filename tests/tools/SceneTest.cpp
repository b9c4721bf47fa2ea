// Scene values the library would take otherwise than written, and what a
// scene asks for that would not happen: errors that stop play (exit 2) name
// their step or block and line; clamps are warnings; what would silently not
// happen is a problem of the run (exit 1).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HxhostRunner.h"
#include "SceneSteps.h"
#include "support/TestPaths.h"

namespace {

// Counts matches that may overlap, since each search restarts one character past the last hit:
// "aa" is found twice in "aaa". The tests use it where a message must appear exactly once, which a
// plain find could not tell from several.
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

std::string Scene(const std::string& timeline, const std::string& head = "") {
    return "\"scene\"\n{\n" + head + "    \"timeline\"\n    {\n" + timeline + "    }\n}\n";
}

TEST(HxhostScene, ValuesOutOfRangeAreErrorsWithTheirStepAndLine) {
    // No tone game is written here, so the sound "a" has no definition in this directory. The
    // expected errors have to come from reading the scene, before a missing sound could matter.
    const std::string game = hxtest::ScratchDir("hxhost_scene_ranges");
    const std::string path = game + "/scene.txt";
    struct Case {
        std::string scene;
        std::string error;  // a whole line of the report
    } cases[] = {
        {Scene("        \"play\" { \"sound\" \"a\" \"origin\" \"0 0 0\" \"pitch\" \"1.5\" }\n"),
         "timeline/play (step 1, line 5): \"pitch\" is a whole number, not 1.5"},
        {Scene("        \"play\" { \"sound\" \"a\" \"entity\" \"-4\" }\n"),
         "timeline/play (step 1, line 5): \"entity\" must be 0 (none) or above, not -4"},
        {Scene("        \"stop\" { \"sound\" \"a\" \"entity\" \"0\" }\n"),
         "timeline/stop (step 1, line 5): \"entity\" must be above 0"},
        {Scene("        \"play\" { \"sound\" \"a\" \"origin\" \"0 0 0\" \"side\" \"clinet\" }\n"),
         "timeline/play (step 1, line 5): \"side\" is \"server\" or \"client\", not \"clinet\""},
        {Scene("        \"wait\" \"1\"\n        \"sphere\" { \"origin\" \"0 0 0\" \"color\" \"300 0 0\" }\n"),
         "timeline/sphere (step 2, line 6): \"color\" is not three or four numbers 0 to 255: \"300 0 0\""},
        {Scene("        \"sphere\" { \"origin\" \"0 0 0\" \"radius\" \"-10\" }\n"),
         "timeline/sphere (step 1, line 5): \"radius\" must be above 0, not -10"},
        {Scene("        \"box\" { \"origin\" \"0 0 0\" \"for\" \"-1\" }\n"),
         "timeline/box (step 1, line 5): \"for\" must be 0 seconds or more, at most an hour, not -1"},
        {Scene("        \"move\" { \"listener\" \"1\" \"to\" \"0 0 0\" \"over\" \"-2\" }\n"),
         "timeline/move (step 1, line 5): \"over\" must be 0 seconds or more, at most an hour, not -2"},
        {Scene("        \"arrow\" { \"origin\" \"0 0 0\" \"to\" \"1 0 0\" \"normal\" \"0 0 0\" }\n"),
         "timeline/arrow (step 1, line 5): \"normal\" is the zero vector: it has no direction"},
        {Scene("        \"entity\" { \"entity\" \"2\" \"origin\" \"0 0 0\" \"team\" \"x\" }\n"),
         "timeline/entity (step 1, line 5): \"team\" is not a number: \"x\""},
        // Scene-level mistakes say the line of their key or block.
        {Scene("        \"wait\" \"1\"\n", "    \"title\" \"t\"\n    \"durration\" \"5\"\n"),
         "scene (line 4): unknown key \"durration\"; a scene takes title, duration, listener, camera, picture, "
         "scripts, timeline"},
        {Scene("        \"wait\" \"1\"\n", "\n    \"duration\" \"0\"\n"),
         "scene (line 4): \"duration\" must be above 0 (leave it out for the last step and a second)"},
        {Scene("        \"wait\" \"1\"\n", "    \"camera\"\n    {\n        \"fov\" \"200\"\n    }\n"),
         "camera (line 3): \"fov\" must be 1 to 179 degrees, not 200"},
        {Scene("        \"wait\" \"1\"\n", "    \"picture\" { \"at\" \"-3\" }\n"),
         "picture (line 3): \"at\" must be 0 seconds or more, not -3"},
        {"\"scene\"\n{\n    \"title\" \"no timeline\"\n}\n", "scene (line 1): needs a \"timeline\" block"},
        {Scene("        \"dance\" { }\n"),
         "timeline/dance (step 1, line 5): unknown step; steps are " + hxhost::StepKindList()},
    };
    for (const Case& c : cases) {
        // One path serves all the cases, each scene replacing the one before it, so a run must
        // finish before the next write.
        hxtest::WriteFile(path, c.scene);
        auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
        EXPECT_EQ(r.exitCode, 2) << c.scene;
        EXPECT_NE(r.err.find("hxhost: the scene " + path + " has problems:\n"), std::string::npos) << r.err;
        // The newlines on both sides demand a whole line of the report. Without the last one, an
        // expected "not -1" would also match "not -10". The heading checked above ends in a
        // newline, which gives even the first error one to match in front of it.
        EXPECT_NE(r.err.find("\n" + c.error + "\n"), std::string::npos) << c.error << "\n" << r.err;
        // A refused scene prints no summary: standard output stays empty and the report goes to
        // standard error alone.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST(HxhostScene, ANegativeTimeIsReportedOnceNotForEveryStepAfterIt) {
    const std::string game = hxtest::ScratchDir("hxhost_scene_negative_at");
    // The -1 is on the first step, so a reader that carried a step's time on to steps without an
    // "at" would have it in force for all that follow.
    std::string steps = "        \"box\" { \"at\" \"-1\" \"origin\" \"0 0 0\" }\n";
    // Fifteen steps without their own "at" follow. If each were checked against an inherited -1,
    // the message would appear 16 times instead of once.
    for (int i = 0; i < 15; ++i) steps += "        \"box\" { \"origin\" \"0 0 0\" }\n";
    hxtest::WriteFile(game + "/scene.txt", Scene(steps));
    auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(CountOf(r.err, "before the start"), 1) << r.err;
    EXPECT_NE(r.err.find("timeline/box (step 1, line 5): \"at\" is before the start\n"), std::string::npos) << r.err;
}

// A value that cannot be read is one error, not the first of a cascade.
TEST(HxhostScene, AnEntityOutOfRangeIsOneError) {
    const std::string game = hxtest::ScratchDir("hxhost_scene_entity_range");
    // All three numbers lie outside a 32-bit int, whose limits are about -2.1e9 and 2.1e9. They
    // parse as numbers but cannot become an entity index, unlike the -4 of the range test, which
    // is readable and gets the "0 (none) or above" message.
    for (const char* step : {"\"entity\" { \"entity\" \"1e20\" \"origin\" \"0 0 0\" }",
                             "\"stop\" { \"sound\" \"a\" \"entity\" \"-3e9\" }",
                             "\"move\" { \"entity\" \"3e9\" \"to\" \"0 0 0\" }"}) {
        hxtest::WriteFile(game + "/scene.txt", Scene(std::string("        ") + step + "\n"));
        auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
        EXPECT_EQ(r.exitCode, 2) << step;
        // This counts the step's position, not one message, so a follow-on complaint of another
        // kind, such as "must be above 0" for -3e9, would raise the count to 2 and fail.
        EXPECT_EQ(CountOf(r.err, "(step 1, line 5): "), 1) << r.err;
        EXPECT_NE(r.err.find("(step 1, line 5): \"entity\" is out of range: "), std::string::npos) << r.err;
    }
}

// Played on the tone game: what would not happen is a problem of the run,
// what the library clamps a warning; a clean scene gets neither.
TEST(HxhostScene, WhatWouldNotHappenIsAProblemOfTheRunAndClampsAreWarnings) {
    const std::string game = hxtest::ScratchDir("hxhost_scene_run");
    // These scenes really play, so the game needs the sound "test.tone" and the music "theme" that
    // they name.
    hxtest::WriteToneGame(game);
    std::string manyPlays;
    for (int i = 0; i < 243; ++i)  // three beyond the library's 240 voices
        manyPlays += "        \"play\" { \"at\" \"0.1\" \"sound\" \"test.tone\" \"origin\" \"0 100 0\" }\n";
    // Times in the expected lines follow from the scenes. Without a "duration", a scene ends a
    // second after its last step: a wait of 0.2 s gives 1.20 s. The fade falls by 0.3 of volume a
    // second, so it takes 1 / 0.3 = 3.33 s from volume 1 and 0.5 / 0.3 = 1.67 s once suitvolume is
    // 0.5. With the end at 2 s, the stops at 0.5 and 0.8 s leave 1.50 and 1.20 s, both too short.
    struct Case {
        std::string name, scene;
        // Problems give 1 and warnings alone leave 0, so a case with warnings also proves that
        // they do not fail the run.
        int exit;
        // In the local variant case, steps 2 and 3 are warned about but step 4 is not: step 3
        // plays on the client side, still takes the local variant itself, and thereby ends its
        // hold. In the team cases, giving entity 1 team 3 changes the local player's team from 0,
        // so entity 2 is heard.
        std::vector<std::string> lines;  // whole lines of the summary
    } cases[] = {
        {"a step after the end", Scene("        \"play\" { \"at\" \"2\" \"sound\" \"test.tone\" \"origin\" \"0 1 0\" }\n",
                                       "    \"duration\" \"0.5\"\n"),
         1,
         {"  problems            1",
          "    timeline/play (step 1, line 6): at 2.00 s, after the scene ends at 0.50 s: it never runs"}},
        {"the picture after the end", Scene("        \"wait\" \"0.2\"\n", "    \"picture\" { \"at\" \"99\" }\n"),
         1, {"    picture: \"at\" 99.00 s is after the scene ends at 1.20 s: the last frame is kept instead"}},
        {"plays beyond the voices", Scene(manyPlays, "    \"duration\" \"0.3\"\n"), 1,
         {"  problems            3",
          "    timeline/play (step 241, line 246): the sound \"test.tone\" was refused: all 240 voices were busy",
          "    timeline/play (step 243, line 248): the sound \"test.tone\" was refused: all 240 voices were busy"}},
        {"a play muted by its team",
         Scene("        \"entity\" { \"entity\" \"2\" \"origin\" \"0 100 0\" \"team\" \"3\" }\n"
               "        \"play\" { \"sound\" \"test.tone\" \"entity\" \"2\" }\n"),
         1,
         {"    timeline/play (step 2, line 6): the sound \"test.tone\" on entity 2 is muted: its team 3 is not the "
          "local player's (0)"}},
        {"the same team is heard",
         Scene("        \"entity\" { \"entity\" \"1\" \"origin\" \"0 0 0\" \"team\" \"3\" }\n"
               "        \"entity\" { \"entity\" \"2\" \"origin\" \"0 100 0\" \"team\" \"3\" }\n"
               "        \"play\" { \"sound\" \"test.tone\" \"entity\" \"2\" }\n"),
         0, {"  problems            none"}},
        {"clamped values",
         Scene("        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" \"volume\" \"2\" \"pitch\" \"5\" }\n"
               "        \"set\" { \"name\" \"suitvolume\" \"value\" \"-1\" }\n"),
         0,
         {"  problems            none", "  warnings            3",
          "    timeline/play (step 1, line 5): \"volume\" 2 is above 1: the library plays it at 1",
          "    timeline/play (step 1, line 5): \"pitch\" 5 is above 2: the library plays it at 2",
          "    timeline/set (step 2, line 6): \"value\" -1 is below 0: the library takes suitvolume at 0 (silent)"}},
        {"a local variant that outlasts its play",
         Scene("        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" \"local\" \"1\" }\n"
               "        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" }\n"
               "        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" \"side\" \"client\" }\n"
               "        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" }\n"),
         0,
         {"  warnings            2",
          "    timeline/play (step 2, line 6): prefers the local variant: the \"local\" of timeline/play (step 1, line 5) "
          "holds until the client's next PlaySound of a registered name",
          "    timeline/play (step 3, line 7): prefers the local variant: the \"local\" of timeline/play (step 1, line 5) "
          "holds until the client's next PlaySound of a registered name"}},
        {"a scene that ends before the music's fade",
         Scene("        \"music\" { \"name\" \"theme\" }\n        \"stopmusic\" { \"at\" \"0.5\" }\n"
               "        \"set\" { \"at\" \"0.6\" \"name\" \"suitvolume\" \"value\" \"0.5\" }\n"
               "        \"music\" { \"at\" \"0.7\" \"name\" \"theme\" }\n"
               "        \"stopmusic\" { \"at\" \"0.8\" }\n",
               "    \"duration\" \"2\"\n"),
         0,
         {"  warnings            2",
          "    timeline/stopmusic (step 2, line 7): the music fades out over 3.33 s (from music volume 1); the scene "
          "ends 1.50 s after this step, before the fade is done",
          "    timeline/stopmusic (step 5, line 10): the music fades out over 1.67 s (from music volume 0.5); the "
          "scene ends 1.20 s after this step, before the fade is done"}},
        {"a byte-order mark", "\xEF\xBB\xBF" + Scene("        \"play\" { \"sound\" \"test.tone\" \"origin\" \"0 1 0\" }\n"),
         0,
         {"  problems            none", "  warnings            1",
          "    scene: the file starts with a UTF-8 byte-order mark; it is skipped here, but other tools may not take "
          "it"}},
    };
    for (const Case& c : cases) {
        // Just the scene is replaced between cases; the tone game written above stays in place for
        // all of them.
        hxtest::WriteFile(game + "/scene.txt", c.scene);
        auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
        EXPECT_EQ(r.exitCode, c.exit) << c.name << "\n" << r.out << r.err;
        // The expected lines carry their indentation, and the closing newline keeps "problems
        // 1" from matching a count of 10 or more.
        for (const std::string& line : c.lines)
            EXPECT_NE(r.out.find("\n" + line + "\n"), std::string::npos) << c.name << ": " << line << "\n" << r.out;
    }
}

TEST(HxhostScene, PlaysWhoseClipsAllFailedAreProblemsOfTheRun) {
    const std::string game = hxtest::ScratchDir("hxhost_scene_no_clips");
    hxtest::WriteToneGame(game);
    // This comes after WriteToneGame so that these definitions are the ones in force at that path.
    // Both sounds are registered, each with a single clip that is not on disk, so the plays fail
    // for want of a clip and not as unknown names.
    hxtest::WriteFile(game + "/scripts/sounds.txt", R"("sounds"
{
    "attenuations" { "ATTN_NONE" "0" }
    "SoundDefs"
    {
        "gone.a" { "attn" "ATTN_NONE"  "clip" "missing_a.wav" }
        "gone.b" { "attn" "ATTN_NONE"  "clip" "missing_b.wav" }
    }
}
)");
    // "gone.a" is played twice to show how failures are counted: a missing clip is listed once per
    // file, a silent play once per step. That makes 2 clips + 3 plays = 5 problems.
    hxtest::WriteFile(game + "/scene.txt", Scene("        \"play\" { \"at\" \"0.1\" \"sound\" \"gone.a\" \"origin\" \"0 1 0\" }\n"
                                                 "        \"play\" { \"at\" \"0.2\" \"sound\" \"gone.b\" \"origin\" \"0 1 0\" }\n"
                                                 "        \"play\" { \"at\" \"0.3\" \"sound\" \"gone.a\" \"origin\" \"0 1 0\" }\n"));
    auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    for (const std::string& line : std::vector<std::string>{
             "  sounds started      0 (3 play requests, 0 stop requests)", "  problems            5",
          "    clips: " + game + "/sound/missing_a.wav did not load (see the console log)",
          "    clips: " + game + "/sound/missing_b.wav did not load (see the console log)",
          "    timeline/play (step 1, line 5): the sound \"gone.a\" started no voice (see the console log)",
          "    timeline/play (step 2, line 6): the sound \"gone.b\" started no voice (see the console log)",
          "    timeline/play (step 3, line 7): the sound \"gone.a\" started no voice (see the console log)"})
        EXPECT_NE(r.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << r.out;
}

// The scene documentation lists exactly the steps the reader takes.
TEST(HxhostScene, TheDocumentedStepsAreTheReadersSteps) {
    // The document is read from the source tree, so the test needs that tree at run time. The
    // check after it stops the test if the file cannot be opened, before an empty list is
    // compared.
    std::ifstream in(hxtest::SourceDir() + "/docs/scenes.md");
    ASSERT_TRUE(in);
    std::string line, documented;
    bool inSteps = false;
    while (std::getline(in, line)) {
        // Each second-level heading switches the flag on or off, so tables in other sections are
        // ignored. A "### " heading does not begin with "## " and leaves the flag as it is, so
        // subsections of Steps still count.
        if (line.rfind("## ", 0) == 0) inSteps = line == "## Steps";
        // A row counts when its first cell opens with a backquoted name; header and divider rows
        // do not. The name starts at index 3 and runs to the next backquote: in "| `play` |" that
        // is index 7, so 7 - 3 = 4 characters, "play".
        if (inSteps && line.rfind("| `", 0) == 0)
            documented += (documented.empty() ? "" : ", ") + line.substr(3, line.find('`', 3) - 3);
    }
    // Comparing the joined strings checks order as well as content: the table must list the steps
    // in the order of StepKindList, and a new step needs its row in the document.
    EXPECT_EQ(documented, hxhost::StepKindList());
}

}  // namespace
