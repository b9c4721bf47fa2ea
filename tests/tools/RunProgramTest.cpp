// How hxhost starts a program (sox for the spectrogram): no shell, each
// argument reaching the program whole, and a program that is not there told
// apart from one that failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System.h"

namespace {

TEST(RunProgram, WindowsCommandLinesQuoteAsTheCRuntimeSplits) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"sox", "in.wav", "-n"}, "sox in.wav -n"},
        {{"sox", "My Mod (Café)"}, "sox \"My Mod (Café)\""},
        {{"sox", ""}, "sox \"\""},
        {{"sox", "C:\\dir\\file.wav"}, "sox C:\\dir\\file.wav"},               // no quotes: backslashes as they are
        {{"sox", "C:\\my dir\\"}, "sox \"C:\\my dir\\\\\""},                   // doubled before the closing quote
        {{"sox", "say \"hi\""}, "sox \"say \\\"hi\\\"\""},                     // inner quotes escaped
        {{"sox", "a\\\"b c"}, "sox \"a\\\\\\\"b c\""},                         // backslash before a quote: 2n+1
        {{"sox", "tab\there"}, "sox \"tab\there\""},
    };
    for (const Case& c : cases) EXPECT_EQ(hxhost::WindowsCommandLine(c.args), c.line);
}

TEST(RunProgram, ExitStatusOrNotStarted) {
    struct Case {
        std::vector<std::string> args;
        bool started;
        int exitStatus;
    } cases[] = {
        {{"true"}, true, 0},
        {{"false"}, true, 1},
        {{"sh", "-c", "exit 127"}, true, 127},  // the program's own 127 is not "not found"
        {{"hx-no-such-program"}, false, -1},
    };
    for (const Case& c : cases) {
        const hxhost::RunResult r = hxhost::RunQuietly(c.args);
        EXPECT_EQ(r.started, c.started) << c.args[0];
        EXPECT_EQ(r.exitStatus, c.exitStatus) << c.args[0];
    }
}

}  // namespace
