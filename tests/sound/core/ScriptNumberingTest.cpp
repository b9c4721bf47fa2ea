// Both sides number the same scripts alike: each loads them through its own
// interface and answers GetSoundIndex by its own rule.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/SoundModuleHost.h"
#include "support/SoundScripts.h"

namespace {

using hxtest::SoundScript;
// What GetSoundIndex answers on either side for a name that has no number.
constexpr SoundIndex kNone = SOUND_INDEX_INVALID;

// A path handed to AddScript on both sides. It is added even when text is empty, which is how a
// row covers a script that cannot be found.
struct AddedScript {
    std::string path;
    std::optional<std::string> text;  // none: the file does not exist
};

// One row of the table: the files to lay out, then what each side must answer. The maps are keyed
// by the name asked for, which need not be declared anywhere; such a name usually expects kNone.
struct NumberingCase {
    std::string title;
    std::optional<std::string> main;  // none: no scripts/sounds.txt
    std::vector<AddedScript> added;
    std::map<std::string, SoundIndex> server;
    std::map<std::string, SoundIndex> client;
    // The complete console output of one LoadScripts call, compared exactly, so an empty list
    // demands a silent load.
    std::vector<std::string> prints;  // on each side
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Builds the whole table anew on each call. It is called once for the row count and again in each
// test, so the rows must come out in the same order every time.
std::vector<NumberingCase> Cases() {
    // These two agree in their first 256 characters and differ only in the 257th. Declared as
    // longB then longA they get 0 and 1; the server answers 1 for both, because longA sorts first,
    // while the client compares whole names and answers 0 and 1.
    const std::string longA = Repeat('x', 256) + "a";
    const std::string longB = Repeat('x', 256) + "b";
    return {
        {"a repeated name: the server keeps the last number, the client the first",
         SoundScript().Definition("a").Definition("b").Definition("a").Text(),
         {},
         {{"a", 2}, {"b", 1}},
         {{"a", 0}, {"b", 1}, {"A", 0}},
         {}},
        {"names differing in letter case",
         SoundScript().Definition("Foo").Definition("foo").Text(),
         {},
         {{"Foo", 0}, {"foo", 1}, {"FOO", kNone}},
         {{"Foo", 0}, {"foo", 0}, {"FOO", 0}},
         {}},
        {"an empty main SoundDefs and one added script",
         SoundScript().Text(),
         {{"scripts/more.txt", SoundScript().WithoutAttenuations().Definition("x").Definition("y").Text()}},
         {{"x", 0}, {"y", 1}},
         {{"x", 0}, {"y", 1}},
         {}},
        {"a missing main script: numbering starts with the added scripts",
         std::nullopt,
         {{"scripts/more.txt",
           SoundScript().WithoutAttenuations().Definition("p").Definition("q").Definition("r").Text()}},
         {{"p", 0}, {"q", 1}, {"r", 2}},
         {{"p", 0}, {"q", 1}, {"r", 2}},
         {}},
        {"a main script without attenuations loads nothing, added scripts included",
         SoundScript().WithoutAttenuations().Definition("a").Text(),
         {{"scripts/more.txt", SoundScript().Definition("b").Text()}},
         {{"a", kNone}, {"b", kNone}},
         {{"a", kNone}, {"b", kNone}},
         {"Loading sounds.txt failed. Attenuations undefined.\n"}},
        {"a main script without SoundDefs loads nothing",
         SoundScript().WithoutSoundDefs().Text(),
         {{"scripts/more.txt", SoundScript().Definition("b").Text()}},
         {{"b", kNone}},
         {{"b", kNone}},
         {"Loading sounds.txt failed. SoundDefs undefined.\n"}},
        {"added scripts in the order of adding; broken ones skipped",
         SoundScript().Definition("main").Text(),
         {{"scripts/z.txt", SoundScript().Definition("z1").Definition("z2").Text()},
          {"scripts/gone.txt", std::nullopt},
          {"scripts/nodefs.txt", SoundScript().WithoutSoundDefs().Text()},
          {"scripts/a.txt", SoundScript().Definition("a1").Text()},
          {"scripts/z.txt", std::nullopt}},  // added twice: read once
         {{"main", 0}, {"z1", 1}, {"z2", 2}, {"a1", 3}},
         {{"main", 0}, {"z1", 1}, {"z2", 2}, {"a1", 3}},
         {"Parsing scripts/nodefs.txt failed. SoundDefs undefined.\n"}},
        {"plain values count as definitions",
         SoundScript().Definition("first").PlainDefinition("plain", "value").Definition("last").Text(),
         {},
         {{"first", 0}, {"plain", 1}, {"last", 2}},
         {{"first", 0}, {"plain", 1}, {"last", 2}},
         {}},
        {"long names: the server compares 256 bytes and answers the one that sorts first",
         SoundScript().Definition(longB).Definition(longA).Definition("short").Text(),
         {},
         {{longB, 1}, {longA, 1}, {Repeat('x', 256), 1}, {Repeat('x', 256) + "zzz", 1},
          {Repeat('x', 255), kNone}, {"short", 2}, {"shor", kNone}},
         {{longB, 0}, {longA, 1}, {Repeat('x', 256), kNone}, {"SHORT", 2}},
         {}},
        {"a name of exactly 256 bytes sorts before its longer relatives",
         SoundScript().Definition(longA).Definition(Repeat('x', 256)).Text(),
         {},
         {{longA, 1}, {Repeat('x', 256), 1}, {longB, 1}},
         {{longA, 0}, {Repeat('x', 256), 1}, {longB, kNone}},
         {}},
    };
}

// The parameter is a row's position in Cases().
class ScriptNumbering : public ::testing::TestWithParam<int> {};

TEST_P(ScriptNumbering, BothSides) {
    // Copied, because the vector Cases() returns is gone at the end of this statement and a
    // reference into it would dangle.
    const NumberingCase c = Cases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.title);
    hxtest::GameDirectory game("numbering-" + std::to_string(GetParam()));
    // Definitions that name no clip end up with this file. Were it absent, the failed loads would
    // be printed and the exact comparison of prints would not hold.
    ASSERT_TRUE(game.Tone("misc/talk.wav"));
    if (c.main) game.Write("scripts/sounds.txt", *c.main);
    // A script without text is skipped, not deleted: the second "scripts/z.txt" entry leaves the
    // file written for the first one in place.
    for (const AddedScript& script : c.added)
        if (script.text) game.Write(script.path, *script.text);

    hxtest::SoundModuleHost sound;
    // A fatal failure inside Start only returns from Start; the wrapper ends this test as well.
    ASSERT_NO_FATAL_FAILURE(sound.Start(game.Path()));
    auto& host = sound.host();
    for (ISoundSystem* side : {sound.server(), sound.client()}) {
        // All paths go in before the load, in row order, since that order decides the numbers of
        // the added definitions.
        for (const AddedScript& script : c.added) side->AddScript(script.path.c_str());
        // Drops what starting up and the side before this one printed, leaving only this load's
        // output to compare.
        host.ClearPrints();
        side->LoadScripts(false);
        EXPECT_EQ(host.Prints(), c.prints) << (side == sound.server() ? "server" : "client");
        const auto& expected = side == sound.server() ? c.server : c.client;
        for (const auto& [name, index] : expected)
            EXPECT_EQ(side->GetSoundIndex(name.c_str()), index)
                << (side == sound.server() ? "server: " : "client: ") << name.substr(0, 40);
        // A null name is answered like an unknown one.
        EXPECT_EQ(side->GetSoundIndex(nullptr), kNone);
    }
}

// The range excludes its end, so ten rows run as 0 to 9 and a new row is picked up without a
// change here.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptNumbering,
                         ::testing::Range(0, static_cast<int>(Cases().size())));

// A main script the parser reports errors in counts as unreadable: nothing of
// it is numbered, and numbering starts with the added scripts.
TEST(ScriptNumberingErrors, AMainScriptWithParseErrorsIsSkipped) {
    hxtest::GameDirectory game("numbering-parse-error");
    ASSERT_TRUE(game.Tone("misc/talk.wav"));
    // Four braces open and two close, leaving "SoundDefs" and "sounds" unfinished. The definition
    // of "a" is itself complete, so keeping the partial tree would give "a" 0 and push "b" to 1.
    game.Write("scripts/sounds.txt", "\"sounds\" { \"attenuations\" { } \"SoundDefs\" { \"a\" { \"vol\" \"1\" }");
    game.Write("scripts/more.txt", SoundScript().Definition("b").Text());
    hxtest::SoundModuleHost sound;
    ASSERT_NO_FATAL_FAILURE(sound.Start(game.Path()));
    for (ISoundSystem* side : {sound.server(), sound.client()}) {
        side->AddScript("scripts/more.txt");
        sound.host().ClearPrints();
        side->LoadScripts(false);
        EXPECT_FALSE(sound.host().AllPrints().empty());  // the parser's own report
        EXPECT_EQ(side->GetSoundIndex("a"), kNone);
        EXPECT_EQ(side->GetSoundIndex("b"), 0u);
    }
}

// Leaves both sides loaded with a, b and c as 0, 1 and 2 while the script on disk already declares
// only b, so each test begins with tables older than the file.
class ScriptReloading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Tone("misc/talk.wav"));
        game.Write("scripts/sounds.txt",
                   SoundScript().Definition("a").Definition("b").Definition("c").Text());
        ASSERT_NO_FATAL_FAILURE(sound.Start(game.Path()));
        for (ISoundSystem* side : {sound.server(), sound.client()}) side->LoadScripts(false);
        game.Write("scripts/sounds.txt", SoundScript().Definition("b").Text());
    }
    // Declared before the host, so the directory is made first and destroyed last.
    hxtest::GameDirectory game{"reloading"};
    hxtest::SoundModuleHost sound;
};

TEST_F(ScriptReloading, AForcedReloadAfterTheScriptShrankForgetsTheRest) {
    for (ISoundSystem* side : {sound.server(), sound.client()}) {
        // Forcing empties the tables before reading. Without that, b would still move from 1 to 0,
        // but c would go on answering 2 as in the unforced test below.
        side->LoadScripts(true);
        EXPECT_EQ(side->GetSoundIndex("b"), 0u);
        EXPECT_EQ(side->GetSoundIndex("a"), kNone);
        EXPECT_EQ(side->GetSoundIndex("c"), kNone);
    }
}

// The load numbers from 0 again: b is stored at 0 and d, from the added script, at 1. Nothing is
// stored at 2, so c stays there.
TEST_F(ScriptReloading, AnUnforcedLoadReadsEverythingAgainOverTheTables) {
    game.Write("scripts/extra.txt", SoundScript().Definition("d").Text());
    for (ISoundSystem* side : {sound.server(), sound.client()}) {
        side->AddScript("scripts/extra.txt");
        side->LoadScripts(false);
        EXPECT_EQ(side->GetSoundIndex("b"), 0u);
        EXPECT_EQ(side->GetSoundIndex("d"), 1u);
        EXPECT_EQ(side->GetSoundIndex("c"), 2u);  // no longer declared: keeps its number
    }
    // Server: a kept its 0 as well. Client: 0 now holds b, 1 holds d.
    EXPECT_EQ(sound.server()->GetSoundIndex("a"), 0u);
    // The client searches its definitions by index, and the one at 0 that was named a has been
    // replaced.
    EXPECT_EQ(sound.client()->GetSoundIndex("a"), kNone);
}

}  // namespace
