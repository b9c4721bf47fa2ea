// What hxhost play writes: only regular files or new ones, checked before
// anything renders; a write failure or a signal ends the run with a WAV that
// is complete for what was rendered; the WAV reads in sox without a warning
// and the progress counts the frames the summary counts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HxhostRunner.h"
#include "WavFile.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// At 60 frames per second this one-second scene plays 61 frames, since the frames at 0 s and at 1
// s both count. The tests' "61 of 61" rests on this duration.
const char* const kToneScene = R"("scene"
{
    "duration" "1"
    "timeline" { "play" { "at" "0.1"  "sound" "test.tone"  "origin" "-100 0 0" } }
}
)";

// The tests pass play only the game directory, so the scene has to lie in it as scene.txt. The
// files are written afresh before each test's first run.
std::string MakeGame(const std::string& name, const std::string& scene = kToneScene) {
    const std::string game = hxtest::ScratchDir(name);
    hxtest::WriteToneGame(game);
    hxtest::WriteFile(game + "/scene.txt", scene);
    return game;
}

// Counts only matches that begin a line: "hxhost: a\nsee hxhost: b\n" gives 1 for "hxhost:".
// Counting that bare prefix gives the number of messages, whatever they say.
int CountLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (std::size_t p = text.find(prefix); p != std::string::npos; p = text.find(prefix, p + 1))
        if (p == 0 || text[p - 1] == '\n') ++n;
    return n;
}

TEST(HxhostPlayOutputs, WhatIsNotARegularOrNewFileIsRefusedAndLeftAsItWas) {
    const std::string game = MakeGame("hxhost_outputs");
    const std::string dir = game + "/a_directory", empty = game + "/empty_dir", target = game + "/target.wav",
                      link = game + "/link.wav";
    // A directory with something in it and an empty one are separate cases, because a plain
    // remove() deletes an empty directory but fails on a full one.
    fs::create_directories(dir + "/inside");
    fs::create_directories(empty);
    hxtest::WriteFile(target, "keep me");
    // Writing through the link would change the target's text, and replacing the link would leave
    // a plain file in its place. The checks after the loop look for both.
    fs::create_symlink(target, link);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--out", dir}, "the WAV file " + dir + " is not a regular file"},
        {{"--out", empty}, "the WAV file " + empty + " is not a regular file"},
        {{"--out", link}, "the WAV file " + link + " is not a regular file"},
        {{"--out", "/dev/null"}, "the WAV file /dev/null is not a regular file"},
        {{"--realtime", "--out", "/dev/null"}, "the WAV file /dev/null is not a regular file"},
        {{"--out", "/proc/hxhost.wav"}, "cannot write the WAV file /proc/hxhost.wav"},
        {{"--picture", "/proc/hxhost.png"}, "cannot write the picture /proc/hxhost.png"},
        {{"--picture", dir}, "the picture " + dir + " is not a regular file"},
        // The waveform beside the WAV counts too.
        {{"--out", dir + "/x.wav"}, "the waveform picture " + dir + "/x.wav.png is not a regular file"},
        // Two outputs in one file.
        {{"--out", game + "/same", "--picture", game + "/same"}, "the WAV file and the picture would both be"},
        {{"--out", game + "/y.wav", "--picture", game + "/y.wav.png"},
         "the waveform picture and the picture would both be"},
    };
    // The directory takes the name of the waveform picture that goes with x.wav, so that case
    // fails on the picture although x.wav itself is a new name. It must exist before the loop
    // runs.
    fs::create_directories(dir + "/x.wav.png");
    for (const Case& c : cases) {
        std::vector<std::string> args{"play", "--game", game, "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = hxtest::RunHxhost(args);
        // Exit code 2 is for outputs refused at the start; a write that fails during the run gives
        // 1, and a signal 130.
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        EXPECT_EQ(CountLines(r.err, "hxhost:"), 1) << r.err;
        EXPECT_LT(r.err.size(), 400u) << r.err;
        // Not even a summary is printed, which shows that the run ended before it played the
        // scene.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(fs::is_directory(dir + "/inside"));
    EXPECT_TRUE(fs::is_directory(empty));
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream kept(target);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    // A run with enough rights could have put a regular file in place of the device, so its type
    // is checked too.
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(fs::exists("/proc/hxhost.wav"));

    // A regular file the user named is replaced.
    auto r = hxtest::RunHxhost({"play", "--game", game, "--quiet", "--out", target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    hxtool::WavData wav;
    EXPECT_EQ(hxtool::ReadWav(target, wav), "");
}

TEST(HxhostPlayOutputs, AWriteFailureStopsTheRunWithOneMessage) {
    const std::string game = MakeGame("hxhost_write_failure");
    // "--rendered" is only a label for the failure messages and is never passed on: rendering is
    // what play does without "--realtime".
    for (const std::string path : {"--rendered", "--realtime"}) {
        // A file-size limit makes the WAV's writes fail a little way in.
        std::vector<std::string> args{"prlimit", "--fsize=120000", hxtest::HxhostPath(), "play", "--game", game,
                                      "--quiet", "--out", game + "/out.wav", "--picture", game + "/out.png"};
        if (path == "--realtime") args.push_back(path);
        auto r = hxtest::RunProgram(args);
        // Going over the size limit also raises SIGXFSZ, which by default kills the process. An
        // exit code of 1 therefore shows that hxhost outlived the signal and reported the failed
        // write itself.
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_EQ(CountLines(r.err, "hxhost: cannot write " + game + "/out.wav"), 1) << r.err;
        EXPECT_EQ(CountLines(r.err, "hxhost:"), 1) << r.err;
        EXPECT_LT(r.err.size(), 400u) << "no flood of messages: " << r.err;
        EXPECT_NE(r.out.find("stopped             the audio could not be written after "), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("after 61 of 61"), std::string::npos) << r.out;
        // The WAV says what it holds: its sizes are those of its whole frames.
        const std::string kept = "; the WAV keeps the ";
        // This has to be an ASSERT: the position found here is used below as an offset into the
        // text, and npos would point outside it.
        ASSERT_NE(r.err.find(kept), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" s written, its header saying so\n"), std::string::npos) << r.err;
        hxtool::WavData wav;
        ASSERT_EQ(hxtool::ReadWav(game + "/out.wav", wav), "") << path;
        EXPECT_TRUE(wav.sizesFilledIn) << path;
        EXPECT_GT(wav.Frames(), 0u) << path;
        // atof reads the seconds that follow the phrase and stops at " s written". The tolerance
        // leaves room for a figure rounded to two decimals, which can be off by 0.005.
        EXPECT_NEAR(wav.Seconds(), std::atof(r.err.c_str() + r.err.find(kept) + kept.size()), 0.006) << r.err;
        std::ifstream file(game + "/out.wav", std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 8u);
        // The RIFF size is little-endian in bytes 4 to 7 and leaves out the first 8 bytes, so a
        // file of 120000 bytes must say 119992. The top byte is widened before its shift so that
        // it can't reach an int's sign bit.
        EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::size_t>(bytes[7]) << 24,
                  bytes.size() - 8)
            << path << ": the RIFF size is the file's";
    }
}

// The 600 s scene has 600 * 60 + 1 = 36001 frames, long enough for the signal to arrive well
// before the end.
TEST(HxhostPlayOutputs, AnInterruptEndsTheRunWithACompleteWavAndTheSummarySoFar) {
    const std::string game =
        // A looping sound (it loops on an entity) that sounds all through what is rendered.
        MakeGame("hxhost_interrupt", R"("scene" { "duration" "600" "timeline" {
            "entity" { "entity" "2" "origin" "0 1 0" } "play" { "sound" "test.tone" "entity" "2" } } })");
    for (const std::string path : {"--rendered", "--realtime"}) {
        for (int signal : {SIGINT, SIGTERM}) {
            const std::string wavPath = game + "/out.wav";
            // No "--quiet" here: the loop below waits for the progress on stderr, for at most 400
            // * 25 ms = 10 s, and then goes on to signal in either case.
            std::vector<std::string> args{hxtest::HxhostPath(), "play", "--game", game, "--out", wavPath};
            if (path == "--realtime") args.push_back(path);
            hxtest::RunningProgram running(args);
            // Once frames are being played (the progress has begun), interrupt.
            for (int i = 0; i < 400 && running.ErrSoFar().find("scene time") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            running.Signal(signal);
            auto r = running.Wait();
            // Both signals give 130, so only the text of the summary tells SIGTERM from SIGINT.
            EXPECT_EQ(r.exitCode, 130) << path << r.out << r.err;
            const std::string how = signal == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)";
            const std::string line = "stopped             " + how + " after ";
            const std::size_t at = r.out.find(line);
            ASSERT_NE(at, std::string::npos) << path << r.out;
            // atoi stops at the space before "of 36001", leaving the number of frames played.
            const int played = std::atoi(r.out.c_str() + at + line.size());
            EXPECT_NE(r.out.find(" of 36001 frames\n", at), std::string::npos) << r.out;
            EXPECT_GT(played, 0);
            EXPECT_LT(played, 36001);
            EXPECT_NE(r.out.find("host console log:"), std::string::npos);

            hxtool::WavData wav;
            ASSERT_EQ(hxtool::ReadWav(wavPath, wav), "") << path;
            EXPECT_TRUE(wav.sizesFilledIn) << path;
            EXPECT_EQ(fs::file_size(wavPath) % 2, 0u);
            if (path == "--rendered") {
                // One frame is 44100 / 60 = 735 samples per channel, so 1000 frames played must
                // leave 735000. Only the rendered path is held to this, as the real-time wave
                // writer mixes in periods of its own.
                EXPECT_EQ(wav.Frames(), static_cast<std::size_t>(played) * 735) << path;
            }
            // The level is taken over the whole file, so a WAV filled out with long silence would
            // fall short.
            EXPECT_GT(wav.Rms(0, 0.0, wav.Seconds()), 0.05) << path;
        }
    }
}

// The frames the progress counts end where the summary's count does, and
// sox reads the WAV of either path without a warning.
TEST(HxhostPlayOutputs, ProgressAndSummaryAgreeAndSoxReadsTheWavSilently) {
    const std::string game = MakeGame("hxhost_frames");
    for (const std::string path : {"--rendered", "--realtime"}) {
        std::vector<std::string> args{"play", "--game", game, "--out", game + "/out.wav"};
        if (path == "--realtime") args.push_back(path);
        auto r = hxtest::RunHxhost(args);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.err.find("1.00 s, 61 frames"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("frame 61 of 61"), std::string::npos) << r.err;
        // The progress must not count past the end, even if it also printed the right last frame.
        EXPECT_EQ(r.err.find("frame 62"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("(1.00 s, 61 frames at 60 per second)"), std::string::npos) << r.out;
        // The stat effect makes sox read all the samples, with "-n" in place of an output file. It
        // prints its figures on stderr, so the check looks for "WARN" there and not for empty
        // text.
        auto sox = hxtest::RunProgram({"sox", "-V2", game + "/out.wav", "-n", "stat"});
        EXPECT_EQ(sox.exitCode, 0) << sox.err;
        EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << path << "\n" << sox.err;
    }
}

}  // namespace
