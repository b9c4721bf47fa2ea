// hxhost check on a game directory with known problems, in text and JSON, and
// on the bundled demo, which is clean.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>

#include "HxhostRunner.h"
#include "support/TestPaths.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// index: what it exercises
const char* const kBrokenScript = R"("sounds"
{
    "attenuations" { "ATTN_NORM" "0.5" }
    "SoundDefs"
    {
        "ok"     { "attn" "ATTN_NORM"  "clip" "t.wav" }
        "dup"    { "clip" "t.wav" }
        "Foo"    { "clip" "t.wav" }
        "foo"    { "clip" "t.wav" }
        "dup"    { "clip" "t.wav" }
        "ring.a" { "clip" "t.wav"  "blend" "ring.b" }
        "ring.b" { "clip" "t.wav"  "blend" "RING.A" }
        "lonely" { "clip" "t.wav"  "blend" "nobody" }
        "loud"   { "clip" "t.wav"  "channel" "CHAN_LOUD" }
        "lower"  { "clip" "t.wav"  "channel" "chan_item" }
        "named"  { "clip" "t.wav"  "attn" "ATTN_LOUD" }
        "near"   { "clip" "t.wav"  "clip_far" "t.wav"  "maxDistance" "40" }
        "nofar"  { "clip" "t.wav"  "clip_far" "t.wav" }
        "gone"   { "clips" { "1" "t.wav"  "2" "missing.wav" } }
    }
}
)";

// A syntax error: the whole added script is dropped by both sides.
const char* const kBrokenAdded = R"("extra" { "SoundDefs" { "e1" { "clip" } } }
)";

class HxhostCheck : public ::testing::Test {
protected:
    static std::string BrokenGame() {
        const std::string game = hxtest::ScratchDir("hxhost_check_broken");
        hxtest::WriteFile(game + "/scripts/sounds.txt", kBrokenScript);
        hxtest::WriteFile(game + "/scripts/extra.txt", kBrokenAdded);
        fs::create_directories(game + "/sound");
        hxtest::Sox({"-n", "-r", "22050", "-b", "16", "-c", "1", game + "/sound/t.wav", "synth", "0.1", "sine", "440"});
        return game;
    }
};

TEST_F(HxhostCheck, ReportsEveryWholeTableProblemAndFailsInJson) {
    const std::string game = BrokenGame();
    auto r = hxtest::RunHxhost(
        {"check", "--game", game, "--script", "scripts/extra.txt", "--script", "scripts/absent.txt", "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    json doc = json::parse(r.out);
    ASSERT_EQ(doc["sounds"].size(), 14u);

    std::map<std::string, std::set<std::string>> soundsByKind;
    for (const auto& p : doc["problems"]) soundsByKind[p["kind"]].insert(p["sound"].get<std::string>());
    const std::map<std::string, std::set<std::string>> expected = {
        {"index-mismatch", {"dup", "foo"}},
        {"blend-cycle", {"ring.a"}},
        {"blend-missing", {"lonely"}},
        {"unknown-channel", {"loud", "lower"}},
        {"attn-missing", {"named"}},
        {"far-unreachable", {"near", "nofar"}},
        {"clip-missing", {"gone"}},
        {"script", {""}},  // the added script that is not there
    };
    for (const auto& [kind, sounds] : expected) EXPECT_EQ(soundsByKind[kind], sounds) << kind;
    // The added script's parse error, with its file and key path, as printed while loading.
    ASSERT_EQ(soundsByKind["load"].size(), 1u);
    bool parseErrorSeen = false;
    for (const auto& p : doc["problems"])
        if (p["kind"] == "load")
            parseErrorSeen = p["message"].get<std::string>().find("in file scripts/extra.txt (key path: extra, SoundDefs, e1") !=
                             std::string::npos;
    EXPECT_TRUE(parseErrorSeen) << doc["problems"].dump(1);
    // Only the problems listed: "ok" and the rest are clean.
    EXPECT_EQ(doc["errors"].get<int>(), 12) << doc["problems"].dump(1);

    // The two sides disagree on repeated names and letter-case variants.
    const json& dup = doc["sounds"][1];
    EXPECT_EQ(dup["name"], "dup");
    EXPECT_EQ(dup["server_index"], 4);
    EXPECT_EQ(dup["client_index"], 1);
    EXPECT_EQ(doc["sounds"][3]["server_index"], 3);
    EXPECT_EQ(doc["sounds"][3]["client_index"], 2);
    // Values as the client resolved them.
    const json& ok = doc["sounds"][0];
    EXPECT_FLOAT_EQ(ok["attn"]["value"].get<float>(), 0.5f);
    EXPECT_EQ(ok["attn"]["from"], "attenuations");
    EXPECT_EQ(doc["sounds"][8]["channel"]["text"], "CHAN_LOUD");
    const json& gone = doc["sounds"][13]["clips"]["near"];
    EXPECT_EQ(gone["found"], json::array({"t.wav"}));
    EXPECT_EQ(gone["missing"], json::array({"missing.wav"}));
    // The console of both loads is part of the report.
    EXPECT_FALSE(doc["console"]["server"].empty());
    EXPECT_FALSE(doc["console"]["client"].empty());
}

TEST_F(HxhostCheck, TextReportShowsTheTableAndTheProblems) {
    const std::string game = BrokenGame();
    auto r = hxtest::RunHxhost({"check", "--game", game});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    for (const char* expected : {
             "sound table (14 sounds)",
             "   1  dup    [scripts/sounds.txt]  server finds it as 4, client as 1",
             "error [blend-cycle] ring.a: blend chain ring.a -> ring.b -> ring.a never ends",
             "error [blend-missing] lonely: blend target \"nobody\" does not exist",
             "error [attn-missing] named: attn \"ATTN_LOUD\" is not in the attenuations block",
             "error [far-unreachable] near: the far variant can never play: maxDistance is 40",
             "error [clip-missing] gone: near clip \"missing.wav\" did not load",
             "near  t.wav   MISSING missing.wav",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(HxhostCheck, TheDemoGameIsClean) {
    // The demo's scripts with its clips made the way `make demo` makes them.
    const std::string game = hxtest::ScratchDir("hxhost_check_demo");
    fs::copy(hxtest::SourceDir() + "/demo/scripts", game + "/scripts", fs::copy_options::recursive);
    fs::create_directories(game + "/sound/misc");
    fs::copy(hxtest::SourceDir() + "/demo/sound/misc/talk.wav", game + "/sound/misc/talk.wav");
    auto made = hxtest::RunProgram({"bash", hxtest::SourceDir() + "/demo/make_sounds.sh", game + "/sound"});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    auto r = hxtest::RunHxhost({"check", "--game", game, "--script", "scripts/demo_extra.txt", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["errors"], 0) << doc["problems"].dump(1);
    EXPECT_EQ(doc["warnings"], 0) << doc["problems"].dump(1);
    EXPECT_EQ(doc["sounds"].size(), 12u);
    for (const auto& s : doc["sounds"]) {
        EXPECT_EQ(s["server_index"], s["index"]) << s["name"];
        EXPECT_EQ(s["client_index"], s["index"]) << s["name"];
        EXPECT_FALSE(s["clips"]["near"]["found"].empty()) << s["name"];
    }
}

}  // namespace
