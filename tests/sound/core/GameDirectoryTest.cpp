// The one rule for the game directory of files opened by path (clips and
// music): the host's answer, or the working directory when it has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSimulator.h"
#include "hostlink/HostTables.h"
#include "sound/core/GameDirectory.h"
#include "sound/core/LoadClip.h"

namespace {

const char* g_answer = nullptr;
const char* Answer() { return g_answer; }

TEST(GameDirectory, TheHostsAnswerOrTheWorkingDirectory) {
    auto& host = hxsim::HostSimulator::Get();
    host.Reset();
    hx::host::CopyTable(hx::host::ConsoleInterface, host.ConsoleTable(), hx::host::kConsoleEntries);
    hx::host::CopyTable(hx::host::ClientEngineFunctions, host.ClientTable(), hx::host::kClientEntries);
    hx::host::ClientEngineFunctions[hx::host::kGameDirectory] = reinterpret_cast<void*>(&Answer);

    struct Case {
        const char* answer;
        std::string directory;
    };
    for (const Case& c : {Case{nullptr, "."}, Case{"", "."}, Case{"/games/mod", "/games/mod"},
                          Case{"mod", "mod"}}) {
        g_answer = c.answer;
        EXPECT_EQ(hx::GameDirectory(), c.directory);
        host.ClearPrints();
        EXPECT_EQ(hx::LoadClip("no/such.wav"), nullptr);
        EXPECT_EQ(host.Prints(),
                  std::vector<std::string>{"Failed to load: " + c.directory + "/sound/no/such.wav\n"});
    }

    // A host without the entry at all answers as one with nothing to say.
    hx::host::ClientEngineFunctions[hx::host::kGameDirectory] = nullptr;
    EXPECT_EQ(hx::GameDirectory(), std::string("."));
    host.Reset();
}

}  // namespace
