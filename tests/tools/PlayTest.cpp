// hxhost play of a two-second scene: the WAV holds the tone in the left
// channel while its entity stands on the listener's left and in the right one
// after it moves right, silence after the stop; the picture has the scene's
// size and the entity's marker on the right, as heard.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HxhostRunner.h"
#include "Image.h"
#include "WavFile.h"
#include "support/TestPaths.h"

namespace {


const char* const kScene = R"("scene"
{
    "duration" "2.3"
    "listener" { "origin" "0 0 0"  "forward" "0 1 0" }
    "camera"   { "view" "top"  "size" "600" }
    "picture"  { "width" "160"  "height" "120"  "at" "1.5" }
    "timeline"
    {
        "entity" { "at" "0"    "entity" "2"  "origin" "-200 0 0" }
        "play"   { "at" "0.1"  "sound" "test.tone"  "entity" "2" }
        "mark"   { "entity" "2"  "shape" "sphere"  "radius" "40"  "color" "255 0 0 255"  "for" "2" }
        "entity" { "at" "1.0"  "entity" "2"  "origin" "200 0 0" }
        "stop"   { "at" "1.9"  "sound" "test.tone"  "entity" "2" }
    }
}
)";

double SceneOffset(const std::string& summary) {
    const std::string tag = "scene starts at ";
    std::size_t p = summary.find(tag);
    return p == std::string::npos ? -1 : std::atof(summary.c_str() + p + tag.size());
}

TEST(HxhostPlay, RendersWhereTheSceneHasItsSourceAndDrawsItsMarker) {
    const std::string game = hxtest::ScratchDir("hxhost_play");
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", kScene);
    const std::string wavPath = game + "/out/play.wav", picturePath = game + "/out/play.png";

    auto r = hxtest::RunHxhost({"play", "--game", game, "--out", wavPath, "--picture", picturePath, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sounds started      1 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("events sent         1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("StopSS 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("host console log:"), std::string::npos);

    hxtool::WavData wav;
    ASSERT_EQ(hxtool::ReadWav(wavPath, wav), "");
    EXPECT_TRUE(wav.sizesFilledIn) << "the device was not closed before the summary";
    ASSERT_EQ(wav.channels, 2);
    const double t0 = SceneOffset(r.out);
    ASSERT_GE(t0, 0.0) << r.out;
    ASSERT_GT(wav.Seconds(), t0 + 2.2);
    // Left (channel 0) while the entity is at -x, facing +y; right after it moved.
    const double leftA = wav.Rms(0, t0 + 0.35, t0 + 0.85), rightA = wav.Rms(1, t0 + 0.35, t0 + 0.85);
    const double leftB = wav.Rms(0, t0 + 1.3, t0 + 1.8), rightB = wav.Rms(1, t0 + 1.3, t0 + 1.8);
    EXPECT_GT(leftA, 0.05);
    EXPECT_LT(rightA, leftA * 0.1);
    EXPECT_GT(rightB, 0.05);
    EXPECT_LT(leftB, rightB * 0.1);
    // Stopped at 1.9 s: nothing after, and nothing before the play at 0.1 s.
    EXPECT_LT(wav.Peak(0, t0 + 2.05, t0 + 2.25) + wav.Peak(1, t0 + 2.05, t0 + 2.25), 0.01);
    EXPECT_LT(wav.Peak(0, 0, t0 + 0.05) + wav.Peak(1, 0, t0 + 0.05), 0.01);

    hxhost::Image picture;
    ASSERT_EQ(hxhost::ReadPng(picturePath, picture), "");
    ASSERT_EQ(picture.width, 160);
    ASSERT_EQ(picture.height, 120);
    int redLeft = 0, redRight = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (p[0] > 200 && p[1] < 80 && p[2] < 80) ++(x < picture.width / 2 ? redLeft : redRight);
        }
    EXPECT_GT(redRight, 20);  // the marker of the entity at (200, 0) at 1.5 s
    EXPECT_EQ(redLeft, 0);

    hxhost::Image wavePicture;
    ASSERT_EQ(hxhost::ReadPng(wavPath + ".png", wavePicture), "");
    EXPECT_EQ(wavePicture.width, 1200);
}

}  // namespace

namespace {

// What a scene asks for and the game does not have is a problem of the run:
// listed in the summary, with a non-zero exit, while the rest plays.
TEST(HxhostPlay, MissingScriptsSoundsAndMusicAreProblemsOfTheRun) {
    const std::string game = hxtest::ScratchDir("hxhost_play_problems");
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", R"("scene"
{
    "scripts"  { "script" "scripts/not_there.txt" }
    "timeline"
    {
        "play"  { "at" "0.1"  "sound" "test.tone"  "origin" "0 100 0" }
        "play"  { "at" "0.2"  "sound" "no.such.sound"  "origin" "0 100 0" }
        "music" { "at" "0.3"  "name" "nothing" }
        "music" { "at" "0.4"  "name" "theme" }
    }
}
)");
    auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    for (const char* expected :
         {"problems            3\n", "scripts: the added script \"scripts/not_there.txt\" is not in the game directory",
          "timeline/play (step 2, line 7): the sound \"no.such.sound\" is not registered",
          "timeline/music (step 3, line 8): the music \"nothing\" did not start"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    EXPECT_NE(r.out.find("sound/music/theme.flac on track: 0"), std::string::npos) << r.out;

    // The same game and a scene without those: no problems, exit 0.
    hxtest::WriteFile(game + "/scene.txt", R"("scene" { "timeline" { "play" { "sound" "test.tone" "origin" "0 1 0" } } })");
    auto clean = hxtest::RunHxhost({"play", "--game", game, "--quiet"});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("problems            none\n"), std::string::npos) << clean.out;
}

}  // namespace

namespace {

// The summary's console log shows each of the library's prints on a line of
// its own (a print need not end its line), and says once what GLEW's code 4
// means: without a display, GLEW finds no X display, and the overlay works.
TEST(HxhostPlay, TheConsoleLogShowsEachPrintOnItsOwnLineAndExplainsGlewWithoutADisplay) {
    const std::string game = hxtest::ScratchDir("hxhost_play_console");
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", R"("scene" { "timeline" { "music" { "name" "gone.ogg" } } })");
    auto r = hxtest::RunProgram({"env", "-u", "DISPLAY", hxtest::HxhostPath(), "play", "--game", game, "--quiet"});
    const std::size_t log = r.out.find("\nhost console log:\n");
    ASSERT_NE(log, std::string::npos) << r.out;
    const std::string console = r.out.substr(log);
    EXPECT_NE(console.find("\n  CSoundSystemClient::HUD_Init\n  glewInit() err = 4\n"), std::string::npos) << console;
    const std::string explained = "  (hxhost: glewInit() err = 4 is GLEW finding no X display";
    EXPECT_EQ(console.find(explained), console.rfind(explained)) << console;
    EXPECT_NE(console.find(explained), std::string::npos) << console;
    // The music name as written, and the names looked for.
    EXPECT_NE(console.find("\n  cannot find any music matching sound/music/gone.ogg (tried sound/music/gone.flac, "
                           ".mp3, .wav)\n"),
              std::string::npos)
        << console;
}

}  // namespace
