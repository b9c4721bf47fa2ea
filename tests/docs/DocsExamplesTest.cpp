// The examples of docs/ are loaded as a game loads them, so the documents
// cannot drift from the code: the example game loads without a message and
// numbers its sounds as the table in sound-scripts.md says, the broken game
// prints exactly the console text the document quotes, and hxhost plays the
// example scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameSession.h"
#include "support/AudioFiles.h"
#include "support/TestPaths.h"
#include "tools/HxhostRunner.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Docs() { return hxtest::SourceDir() + "/docs"; }

// Every quoted token of a text, in order.
std::vector<std::string> QuotedTokens(const std::string& text) {
    std::vector<std::string> tokens;
    for (std::size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        tokens.push_back(text.substr(open + 1, close - open - 1));
        open = close;
    }
    return tokens;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A copy of docs/examples/NAME in a scratch directory, with a tone made for
// every clip its scripts name except those listed in missing (stereo for a
// name that says so).
std::string ExampleGame(const std::string& name, const std::vector<std::string>& missing = {}) {
    const std::string game = hxtest::ScratchDir("docs_" + name);
    fs::copy(Docs() + "/examples/" + name, game, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(game + "/scripts")) {
        for (const std::string& clipName : QuotedTokens(ReadText(entry.path()))) {
            if (!EndsWith(clipName, ".wav") && !EndsWith(clipName, ".flac") && !EndsWith(clipName, ".ogg")) continue;
            if (std::find(missing.begin(), missing.end(), clipName) != missing.end()) continue;
            hxtest::Tone tone;
            tone.format = hxtest::FormatForPath(clipName);
            tone.channels = clipName.find("stereo") != std::string::npos || clipName.find("_local") != std::string::npos ? 2 : 1;
            EXPECT_TRUE(hxtest::MakeTone(game + "/sound/" + clipName, tone)) << clipName;
        }
    }
    return game;
}

// The added scripts of a scene's "scripts" block, in order.
std::vector<std::string> SceneScripts(const std::string& scene) {
    std::vector<std::string> scripts;
    const std::vector<std::string> tokens = QuotedTokens(ReadText(scene));
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i] == "script") scripts.push_back(tokens[++i]);
    return scripts;
}

class DocsExamples : public ::testing::Test {
protected:
    // Loads the game's scripts on both sides, the added ones after the main
    // script, as a game's modules do; the console of each side's load.
    void Load(const std::string& game, const std::vector<std::string>& added) {
        ASSERT_EQ(m_session.Start({game, hxtest::FileSystemPath(), hxtest::ModulePath(),
                                   hxsim::SessionStage::kServerReady}),
                  "");
        ISoundSystem* server = m_session.Server();
        ISoundSystem* client = m_session.Client();
        for (const auto& script : added) server->AddScript(script.c_str());
        server->LoadScripts(false);
        serverConsole = m_session.Host().AllPrints();
        client->HUD_Init();
        m_session.Host().ClearPrints();
        for (const auto& script : added) client->AddScript(script.c_str());
        client->LoadScripts(false);
        clientConsole = m_session.Host().AllPrints();
    }
    ISoundSystem* Server() const { return m_session.Server(); }
    ISoundSystem* Client() const { return m_session.Client(); }

    std::string serverConsole, clientConsole;

private:
    hxsim::GameSession m_session;
};

TEST_F(DocsExamples, TheExampleGameLoadsCleanlyAndNumbersAsTheTableSays) {
    const std::string game = ExampleGame("game");
    Load(game, SceneScripts(game + "/scene.txt"));
    EXPECT_EQ(serverConsole, "");
    EXPECT_EQ(clientConsole, "");

    // Rows of the numbering table: | 3 | `car.engine` | ...
    std::istringstream doc(ReadText(Docs() + "/sound-scripts.md"));
    int rows = 0;
    for (std::string line; std::getline(doc, line);) {
        unsigned number = 0;
        char name[128] = {};
        if (std::sscanf(line.c_str(), "| %u | `%127[^`]` |", &number, name) != 2) continue;
        ++rows;
        EXPECT_EQ(Server()->GetSoundIndex(name), number) << name;
        EXPECT_EQ(Client()->GetSoundIndex(name), number) << name;
    }
    EXPECT_GT(rows, 0) << "sound-scripts.md has no numbering table";
}

TEST_F(DocsExamples, TheBrokenGamePrintsWhatTheDocumentQuotes) {
    const std::string game = ExampleGame("broken", {"alarm.wav"});
    Load(game, {"scripts/typo.txt", "scripts/nodefs.txt"});
    // console.txt: the server's load, a line "--- client", the client's load;
    // GAME stands for the game directory.
    std::string expected = ReadText(Docs() + "/examples/broken/console.txt");
    const std::string doc = ReadText(Docs() + "/sound-scripts.md");
    EXPECT_NE(doc.find(expected), std::string::npos) << "sound-scripts.md does not quote examples/broken/console.txt";
    for (std::size_t at; (at = expected.find("GAME")) != std::string::npos;) expected.replace(at, 4, game);
    EXPECT_EQ(serverConsole + "--- client\n" + clientConsole, expected);
}

TEST_F(DocsExamples, HxhostPlaysTheExampleScene) {
    const std::string game = ExampleGame("game");
    const std::string out = hxtest::ScratchDir("docs_scene_out");
    hxtest::HxhostResult result = hxtest::RunHxhost(
        {"play", "--game", game, "--out", out + "/scene.wav", "--picture", out + "/scene.png", "--quiet"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(out + "/scene.wav"));
    EXPECT_TRUE(fs::exists(out + "/scene.png"));
}

}  // namespace
