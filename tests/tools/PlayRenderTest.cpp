// hxhost play renders through OpenAL's loopback device faster than real
// time: the same audio as the real-time path through the wave writer, and
// music streams that never run dry however fast the frames go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "HxhostRunner.h"
#include "WavFile.h"
#include "support/TestPaths.h"

namespace {

double SceneOffset(const std::string& summary) {
    const std::string tag = "scene starts at ";
    std::size_t p = summary.find(tag);
    return p == std::string::npos ? -1 : std::atof(summary.c_str() + p + tag.size());
}

double Db(double a, double b) { return 20.0 * std::log10(a / b); }

// The two paths start sounds at different points within a frame (the wave
// writer mixes in its own periods), so levels are compared over steady
// stretches, a quarter of a second at a time.
constexpr double kToleranceDb = 0.5;

TEST(HxhostPlayRender, TheRenderedPathSoundsLikeTheRealTimePath) {
    const std::string game = hxtest::ScratchDir("hxhost_render_compare");
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", R"("scene"
{
    "duration" "4.5"
    "timeline"
    {
        "music"  { "at" "0"  "name" "theme"  "loop" "1" }
        "entity" { "at" "0"  "entity" "2"  "origin" "-300 0 0" }
        "play"   { "at" "0.5"  "sound" "test.tone"  "entity" "2" }
        "entity" { "at" "2.0"  "entity" "2"  "origin" "300 0 0" }
        "stop"   { "at" "3.5"  "sound" "test.tone"  "entity" "2" }
    }
}
)");
    hxtool::WavData wav[2];
    double offset[2];
    const char* paths[2] = {"rendered", "realtime"};
    for (int i = 0; i < 2; ++i) {
        const std::string out = game + "/" + paths[i] + ".wav";
        std::vector<std::string> args{"play", "--game", game, "--quiet", "--out", out};
        if (i == 1) args.push_back("--realtime");
        auto r = hxtest::RunHxhost(args);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(i == 0 ? "timing              rendered" : "timing              real time"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("sounds started      1 "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("music tracks used   " + game + "/sound/music/theme.flac on track: 0"),
                  std::string::npos)
            << r.out;
        ASSERT_EQ(hxtool::ReadWav(out, wav[i]), "");
        ASSERT_EQ(wav[i].channels, 2);
        ASSERT_EQ(wav[i].sampleRate, 44100);
        offset[i] = SceneOffset(r.out);
        ASSERT_GE(offset[i], 0.0) << r.out;
        ASSERT_GT(wav[i].Seconds(), offset[i] + 4.4);
    }
    EXPECT_EQ(offset[0], 0.0);
    // Steady stretches: music with the tone on the left, then on the right,
    // then the music alone.
    double worst = 0;
    for (auto [from, to] : {std::pair{0.6, 1.9}, std::pair{2.1, 3.4}, std::pair{3.6, 4.4}}) {
        for (double t = from; t + 0.25 <= to + 1e-9; t += 0.25) {
            for (int c = 0; c < 2; ++c) {
                const double rendered = wav[0].Rms(c, offset[0] + t, offset[0] + t + 0.25);
                const double realtime = wav[1].Rms(c, offset[1] + t, offset[1] + t + 0.25);
                ASSERT_GT(realtime, 0.01) << "channel " << c << " at " << t;
                const double d = Db(rendered, realtime);
                worst = std::max(worst, std::fabs(d));
                EXPECT_LT(std::fabs(d), kToleranceDb) << "channel " << c << " at " << t << " s: " << rendered
                                                      << " rendered, " << realtime << " in real time";
            }
        }
    }
    std::printf("largest level difference between the paths: %.3f dB\n", worst);
    // The tone is where the scene put it, on both paths.
    for (int i = 0; i < 2; ++i) {
        const double o = offset[i];
        EXPECT_GT(wav[i].Rms(0, o + 0.6, o + 1.9), 2 * wav[i].Rms(1, o + 0.6, o + 1.9)) << paths[i];
        EXPECT_GT(wav[i].Rms(1, o + 2.1, o + 3.4), 2 * wav[i].Rms(0, o + 2.1, o + 3.4)) << paths[i];
    }
}

// Music streams are started and refilled on the audio library's own thread;
// rendering tens of times faster than real time must neither run ahead of a
// start (the music would begin frames late) nor let a stream run dry (it
// stops until that thread restarts it: a gap in the music).
TEST(HxhostPlayRender, MusicNeverStarvesWhileRendering) {
    const std::string game = hxtest::ScratchDir("hxhost_render_music");
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", R"("scene"
{
    "duration" "40"
    "timeline"
    {
        "music" { "at" "2"   "name" "theme"  "loop" "1" }
        "music" { "at" "20"  "name" "theme"  "loop" "1" }
    }
}
)");
    const std::string out = game + "/music.wav";
    auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::size_t timing = r.out.find("  timing");
    std::printf("%s", r.out.substr(timing, r.out.find("\n  audio ", timing) - timing + 1).c_str());
    hxtool::WavData wav;
    ASSERT_EQ(hxtool::ReadWav(out, wav), "");
    ASSERT_GE(wav.Seconds(), 40.0);
    // Silence before the music's step, and its first sample within the
    // frame of its step (at 2 s, frame 120).
    std::size_t onset = 0;
    while (onset < wav.Frames() && std::fabs(wav.Sample(onset, 0)) < 0.01f) ++onset;
    EXPECT_GE(onset, 2u * 44100);
    EXPECT_LT(onset, 2u * 44100 + 735) << "the music began " << (onset - 2.0 * 44100) / 735 << " frames late";
    // The 220 Hz music at a steady level, in windows of 10 ms (over two of
    // its periods, so a window's level varies by a few per cent): every one
    // from its start on, but for the cross-fade at 20 s (two streams, one
    // fading in, one out).
    const double level = wav.Rms(0, 5.0, 15.0);
    ASSERT_GT(level, 0.05);
    int quiet = 0;
    double firstQuiet = -1;
    for (double t = 2.02; t + 0.01 <= 39.9; t += 0.01) {
        if (t > 19.9 && t < 24.0) continue;
        for (int c = 0; c < 2; ++c)
            if (wav.Rms(c, t, t + 0.01) < 0.85 * level) {
                if (firstQuiet < 0) firstQuiet = t;
                ++quiet;
            }
    }
    EXPECT_EQ(quiet, 0) << "first quiet window at " << firstQuiet << " s";
}

}  // namespace
