// The load report the walk and the definition parse fill: the same console
// and definitions with or without it, where each field and clip came from,
// the keys not read, and the problems with the file and place they are at.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/core/LoadReport.h"
#include "support/SoundClientFixture.h"

namespace {

using hx::ClipOutcome;
using hx::ClipSource;
using hx::LoadProblemKind;
using hx::ValueSource;
using hxtest::Key;
using hxtest::ListKey;
using hxtest::SoundScript;

// Holds one report per test and attaches it in SetUp, so each load a test makes fills `report`
// unless the test detaches it. `Record` finds what was written about one definition, and `TextAt`
// turns a recorded place back into script text, which lets the tests check offsets without
// counting bytes by hand.
class LoadReports : public hxtest::SoundClientTest {
protected:
    LoadReports() : SoundClientTest("sound-load-report") {}
    void SetUp() override {
        SoundClientTest::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without
        // these two files. The clip names t.wav in the scripts below refer to the second one.
        ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
        ASSERT_TRUE(game.Tone("t.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
        // The two tests that compare loads with and without a report swap this pointer for nullptr
        // and back. The others rely on it as set here.
        client->AttachLoadReport(&report);
    }
    // Returns the first record with this name. An unknown name fails the test but still yields an
    // empty record, so callers that index its clips should assert their count first.
    const hx::DefinitionRecord& Record(const std::string& name) const {
        for (const auto& d : report.definitions)
            if (d.name == name) return d;
        // ASSERT and FAIL return void and cannot be used in a function with a result, so the
        // failure is only recorded and the test goes on.
        ADD_FAILURE() << "no record " << name;
        // Static because a reference to it is returned and must outlive the call.
        static const hx::DefinitionRecord kNone;
        return kNone;
    }
    // The text of the file a place is in, from its offset on.
    std::string TextAt(const hx::ScriptPlace& place, std::size_t length) const {
        // Binary mode keeps line ends as they are on disk, so that an offset counts the same bytes
        // here as in the file. `at` throws for a file number outside the report's list.
        std::ifstream in(game.Path() + "/" + report.files.at(place.file), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The offset marks the end of the wanted text: the result is the `length` bytes just
        // before it. With offset 30 and length 6 that is bytes 24 to 29. A negative offset gives
        // an empty string; `length` must not exceed the offset, or the unsigned subtraction wraps
        // and substr throws.
        return place.offset < 0 ? "" : text.substr(static_cast<std::size_t>(place.offset) - length, length);
    }
    hx::LoadReport report;
};

// Everything the library prints and stores is the same with a report.
TEST_F(LoadReports, TheConsoleAndTheDefinitionsAreTheSameWithOrWithout) {
    // The three added scripts each go wrong differently: here a key has no value, nodefs.txt has
    // no SoundDefs block, and absent.txt is never written. None of them adds to the three
    // definitions expected at the end.
    game.Write("scripts/extra.txt", "\"x\" { \"SoundDefs\" { \"e\" { \"clip\" } } }");
    game.Write("scripts/nodefs.txt", "\"x\" { \"other\" { } }");
    // The values are chosen to make the load complain: gone.wav and no.wav do not exist, and a
    // volume of 3 lies outside the accepted range.
    const std::string script = SoundScript()
                                   .Attenuation("ATTN_NORM", "0.5")
                                   .Definition("a", Key("attn", "ATTN_NORM") + Key("clip", "gone.wav"))
                                   .Definition("b", ListKey("clips", {"t.wav", "no.wav"}) + Key("vol", "3"))
                                   .Definition("c", Key("channel", "CHAN_X") + Key("pitch", "2.5"))
                                   .Text();
    for (const char* added : {"scripts/extra.txt", "scripts/nodefs.txt", "scripts/absent.txt"})
        sound()->AddScript(added);
    std::vector<std::string> printed[2];
    std::vector<std::string> altPrinted[2];
    std::vector<std::string> shape[2];
    // Run 0 has no report and run 1 has one. The order matters for the last check, which reads the
    // report that the second run left behind.
    for (int withReport = 0; withReport < 2; ++withReport) {
        client->AttachLoadReport(withReport ? &report : nullptr);
        host().ClearPrints();
        Load(script);
        // A second load on top of the first covers the reload path too. If the report were
        // appended to instead of refilled, it would end with 6 definitions, not 3.
        client->LoadScripts(true);
        printed[withReport] = host().Prints();
        altPrinted[withReport] = host().AltPrints();
        // One line of text per definition makes the runs comparable by value. For the single clip
        // only its presence is noted, since the pointers may differ from load to load.
        for (const auto& [index, d] : Definitions())
            shape[withReport].push_back(d->name + " " + std::to_string(d->attn) + " " + std::to_string(d->vol) + " " +
                                        std::to_string(d->channel) + " " + std::to_string(d->pitch_max) + " " +
                                        std::to_string(d->clips.size()) + " " + std::to_string(d->clip != nullptr));
    }
    // Without this, two runs that printed nothing would pass the comparisons below.
    EXPECT_FALSE(printed[0].empty());
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(altPrinted[0], altPrinted[1]);
    EXPECT_EQ(shape[0], shape[1]);
    // A reload fills the report afresh.
    EXPECT_EQ(report.definitions.size(), 3u);
}

TEST_F(LoadReports, EachFieldSaysWhereItCameFrom) {
    // "given" sets most fields to accepted values, "named" uses an attenuation name, an unknown
    // channel and out-of-range numbers, and "empty" has no keys, so its fields show the defaults.
    Load(SoundScript()
             .Attenuation("ATTN_HALF", "0.5")
             .Definition("given", Key("attn", "2") + Key("channel", "CHAN_ITEM") + Key("pitch_min", "0.5") +
                                      Key("pitch_max", "1.5") + Key("vol", "0.25") + Key("playlooped", "yes") +
                                      Key("maxDistance", "300") + Key("blend", "other"))
             .Definition("named", Key("attn", "ATTN_HALF") + Key("channel", "chan_item") + Key("pitch", "3") +
                                      Key("vol", "1.5") + Key("vol_var", "-1"))
             .Definition("empty")
             .Text());
    struct Case {
        const char* sound;
        hx::DefinitionField field;
        ValueSource source;
        const char* raw;
        const char* key;  // the key read, "" for none
    };
    // `raw` is the script's text, not the value stored: "pitch" "3" is clamped, yet stays "3".
    // That one key feeds both pitch fields, so both name it as their key. "chan_item" differs from
    // the accepted "CHAN_ITEM" only in case, which is enough to leave it unrecognised.
    const Case cases[] = {
        {"given", hx::kFieldAttn, ValueSource::Given, "2", "attn"},
        {"given", hx::kFieldChannel, ValueSource::Given, "CHAN_ITEM", "channel"},
        {"given", hx::kFieldPitchMin, ValueSource::Given, "0.5", "pitch_min"},
        {"given", hx::kFieldPitchMax, ValueSource::Given, "1.5", "pitch_max"},
        {"given", hx::kFieldVol, ValueSource::Given, "0.25", "vol"},
        {"given", hx::kFieldVolVar, ValueSource::Default, "", ""},
        {"given", hx::kFieldPlaylooped, ValueSource::Given, "yes", "playlooped"},
        {"given", hx::kFieldMaxDistance, ValueSource::Given, "300", "maxDistance"},
        {"given", hx::kFieldBlend, ValueSource::Given, "other", "blend"},
        {"named", hx::kFieldAttn, ValueSource::Named, "ATTN_HALF", "attn"},
        {"named", hx::kFieldChannel, ValueSource::Unrecognised, "chan_item", "channel"},
        {"named", hx::kFieldPitchMin, ValueSource::Clamped, "3", "pitch"},
        {"named", hx::kFieldPitchMax, ValueSource::Clamped, "3", "pitch"},
        {"named", hx::kFieldVol, ValueSource::Clamped, "1.5", "vol"},
        {"named", hx::kFieldVolVar, ValueSource::Clamped, "-1", "vol_var"},
        {"empty", hx::kFieldAttn, ValueSource::Default, "", ""},
        {"empty", hx::kFieldChannel, ValueSource::Default, "", ""},
        {"empty", hx::kFieldPitchMin, ValueSource::Default, "", ""},
        {"empty", hx::kFieldMaxDistance, ValueSource::Default, "", ""},
    };
    for (const Case& c : cases) {
        const hx::FieldRecord& f = Record(c.sound).fields[c.field];
        const std::string what = std::string(c.sound) + " " + hx::FieldName(c.field);
        EXPECT_EQ(f.source, c.source) << what;
        EXPECT_EQ(f.raw, c.raw) << what;
        // A negative key means that none was read, so it has to be tested before it indexes the
        // name table.
        EXPECT_EQ(f.key < 0 ? "" : hx::kDefinitionKeyNames[f.key], std::string(c.key)) << what;
        // A given value's place is just after its key's name.
        if (*c.key) {
            // The 2 added covers the quotes: for "vol" the 5 bytes before the place must be the
            // quoted name.
            EXPECT_EQ(TextAt(f.place, std::strlen(c.key) + 2), hxtest::Quote(c.key)) << what;
        } else {
            EXPECT_EQ(f.place.offset, hx::kNoOffset) << what;
        }
    }
    // The type follows how the value was written: "yes" stays a string, while "0.25" is read as a
    // float.
    EXPECT_EQ(Record("given").fields[hx::kFieldPlaylooped].type, hx::ValueString);
    EXPECT_EQ(Record("given").fields[hx::kFieldVol].type, hx::ValueFloat);
    // The parse read the numbers as numbers, as without a report.
    EXPECT_FLOAT_EQ(Named("given").attn, 2.0f);
    EXPECT_FLOAT_EQ(Named("given").pitch_min, 0.5f);
}

TEST_F(LoadReports, EveryClipReferenceHasItsOutcome) {
    // A directory with a clip's name exists but cannot be played, which must be told apart from a
    // file that is missing.
    std::filesystem::create_directories(game.Path() + "/sound/adir.wav");
    // Exists and is a regular file, but its content is no sound, so the failure comes from
    // decoding and not from finding it.
    game.Write("sound/junk.wav", "RIFF not really a wave file at all, just text");
    // "fallback" and "none" differ in one point: the first has no clip keys at all and gets the
    // default clip, the second has an empty list, which counts as a list and gets no default.
    Load(SoundScript()
             .Definition("list", ListKey("clips", {"t.wav", "missing.wav", "adir.wav", "junk.wav"}) +
                                     Key("clip_far", "t.wav"))
             .Definition("fallback")
             .Definition("none", "\"clips\" { }" + Key("clip_local", "t.wav"))
             .Text());
    const hx::DefinitionRecord& list = Record("list");
    // Four list entries and one far clip. Fatal, because the loop uses the same index for
    // `expected`, which has five rows.
    ASSERT_EQ(list.clips.size(), 5u);
    struct Expect {
        int group;
        ClipSource from;
        const char* name;
        ClipOutcome outcome;
    };
    const Expect expected[] = {
        {hx::kGroupNear, ClipSource::List, "t.wav", ClipOutcome::Loaded},
        {hx::kGroupNear, ClipSource::List, "missing.wav", ClipOutcome::Missing},
        {hx::kGroupNear, ClipSource::List, "adir.wav", ClipOutcome::NotAFile},
        {hx::kGroupNear, ClipSource::List, "junk.wav", ClipOutcome::Undecodable},
        {hx::kGroupFar, ClipSource::Single, "t.wav", ClipOutcome::Loaded},
    };
    for (std::size_t i = 0; i < list.clips.size(); ++i) {
        const hx::ClipRecord& c = list.clips[i];
        EXPECT_EQ(c.group, expected[i].group) << i;
        EXPECT_EQ(c.from, expected[i].from) << i;
        EXPECT_EQ(c.name, expected[i].name) << i;
        EXPECT_EQ(c.result.outcome, expected[i].outcome) << c.name;
        // The full path is recorded for clips that failed as well, so a report can say where a
        // missing file was looked for.
        EXPECT_EQ(c.result.fullPath, game.ClipPath(c.name)) << c.name;
    }
    // The audio library's own words about the file it could not read.
    EXPECT_NE(list.clips[3].result.audioMessage.find("junk.wav"), std::string::npos)
        << list.clips[3].result.audioMessage;
    EXPECT_EQ(list.groups[hx::kGroupNear].from, ClipSource::List);
    // Counts the names in the list, not the clips that loaded: only one of these four did.
    EXPECT_EQ(list.groups[hx::kGroupNear].listSize, 4);
    EXPECT_EQ(list.groups[hx::kGroupLocal].from, ClipSource::None);
    // Each list entry's place is its own line of the list.
    EXPECT_EQ(TextAt(list.clips[1].place, 3), "\"2\"");

    const hx::DefinitionRecord& fallback = Record("fallback");
    ASSERT_EQ(fallback.clips.size(), 1u);
    EXPECT_EQ(fallback.clips[0].from, ClipSource::Default);
    EXPECT_EQ(fallback.clips[0].name, hx::kDefaultClip);
    EXPECT_EQ(fallback.groups[hx::kGroupNear].from, ClipSource::Default);

    const hx::DefinitionRecord& none = Record("none");
    EXPECT_EQ(none.groups[hx::kGroupNear].from, ClipSource::List);
    EXPECT_EQ(none.groups[hx::kGroupNear].listSize, 0);
    ASSERT_EQ(none.clips.size(), 1u);
    EXPECT_EQ(none.clips[0].group, hx::kGroupLocal);

    // Each failure is a problem of its sound, in load order.
    std::vector<std::string> failed;
    // Other kinds of problem may be in the list too, so only clip failures are picked out.
    for (const auto& p : report.problems)
        if (p.kind == LoadProblemKind::ClipFailed) failed.push_back(p.sound + " " + p.details);
    // No line for "fallback" or "none": their clips, the default one included, loaded.
    EXPECT_EQ(failed, (std::vector<std::string>{"list missing.wav", "list adir.wav", "list junk.wav"}));
}

TEST_F(LoadReports, KeysTheParseDidNotRead) {
    // "VOL" repeats "vol" because key names match without regard to case. A "pitch_min" with no
    // "pitch_max" beside it is ignored; "fine" gives both, and both are read.
    Load(SoundScript()
             .Definition("typos", Key("cilp", "t.wav") + Key("vol", "1") + Key("VOL", "0.5") + Key("pitch_min", "0.5"))
             .Definition("fine", Key("clip", "t.wav") + Key("pitch_min", "0.5") + Key("pitch_max", "1"))
             .Text());
    std::vector<std::string> unused;
    // Whatever is neither Unknown nor Repeated is shown as "ignored", so a new KeyUse value would
    // need its own branch here.
    for (const hx::KeyRecord& k : Record("typos").unusedKeys)
        unused.push_back(k.name + (k.use == hx::KeyUse::Unknown    ? " unknown"
                                   : k.use == hx::KeyUse::Repeated ? " repeated"
                                                                   : " ignored"));
    EXPECT_EQ(unused, (std::vector<std::string>{"cilp unknown", "VOL repeated", "pitch_min ignored"}));
    EXPECT_EQ(TextAt(Record("typos").unusedKeys[0].place, 6), "\"cilp\"");
    EXPECT_TRUE(Record("fine").unusedKeys.empty());
}

TEST_F(LoadReports, ScriptsAndProblemsSayWhichFileAndWhere) {
    // A bare definition with no outer block, because its text is included in the middle of
    // SoundDefs.
    game.Write("scripts/inc.txt", "\"from_include\" { \"clip\" \"t.wav\" }\n");
    // Three blocks are left open: "left", "SoundDefs" and "x". Each gives its own parse error
    // below, the innermost first. The text is kept in a variable because the offsets at the end
    // are worked out from it.
    const std::string open = "\"x\"\n{\n \"SoundDefs\"\n {\n  \"left\" {\n   \"clip\" \"t.wav\"\n";
    game.Write("scripts/open.txt", open);
    game.Write("scripts/nodefs.txt", "\"x\" { }");
    sound()->AddScript("scripts/open.txt");
    sound()->AddScript("scripts/nodefs.txt");
    sound()->AddScript("scripts/absent.txt");
    // The main script includes a file inside SoundDefs, and one that is not there.
    game.Write("scripts/sounds.txt",
               "\"sounds\"\n{\n \"attenuations\" { }\n \"SoundDefs\"\n {\n  \"first\" { }\n"
               "  #include \"inc.txt\"\n  #include \"gone.txt\"\n }\n}\n");
    client->LoadScripts(false);

    // The main script and the three added ones. Included files appear in `files` but are not
    // scripts of their own.
    ASSERT_EQ(report.scripts.size(), 4u);
    std::vector<std::string> scripts;
    for (const auto& s : report.scripts) scripts.push_back(report.files[s.file]);
    EXPECT_EQ(scripts, (std::vector<std::string>{"scripts/sounds.txt", "scripts/open.txt", "scripts/nodefs.txt",
                                                 "scripts/absent.txt"}));
    // An include that cannot be found is reported as a problem but does not stop the script from
    // counting as loaded.
    EXPECT_EQ(report.scripts[0].outcome, hx::ScriptOutcome::Loaded);
    EXPECT_EQ(report.scripts[1].outcome, hx::ScriptOutcome::NotParsed);
    EXPECT_EQ(report.scripts[2].outcome, hx::ScriptOutcome::NoSoundDefs);
    EXPECT_EQ(report.scripts[3].outcome, hx::ScriptOutcome::Missing);

    // A definition from an included file: numbered in the main script, written in the other.
    ASSERT_EQ(report.definitions.size(), 2u);
    const hx::DefinitionRecord& included = report.definitions[1];
    EXPECT_EQ(included.index, 1u);
    EXPECT_EQ(included.name, "from_include");
    // `script` is the script being loaded and `place.file` the file holding the text; they differ
    // only for included text. An offset must be read against the second.
    EXPECT_EQ(report.files[included.script], "scripts/sounds.txt");
    EXPECT_EQ(report.files[included.place.file], "scripts/inc.txt");
    EXPECT_EQ(TextAt(included.place, 14), "\"from_include\"");

    std::vector<std::string> problems;
    for (const auto& p : report.problems) {
        // The space before the details is written even when they are empty, which is why some
        // expected lines below end in a space.
        std::string line = std::to_string(static_cast<int>(p.kind)) + " " + report.files[p.script] + " " + p.details;
        if (!p.block.empty()) line += " in " + p.block;
        problems.push_back(line);
    }
    // Builds the same number and space as the lines above, so the expected texts do not depend on
    // the order of the enum's values.
    const auto kind = [](LoadProblemKind k) { return std::to_string(static_cast<int>(k)) + " "; };
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  kind(LoadProblemKind::IncludeFailed) + "scripts/sounds.txt scripts/gone.txt",
                  kind(LoadProblemKind::ParseError) +
                      "scripts/open.txt RecursiveLoadFromBuffer:  got EOF instead of keyname in left",
                  kind(LoadProblemKind::ParseError) +
                      "scripts/open.txt RecursiveLoadFromBuffer:  got EOF instead of keyname in SoundDefs",
                  kind(LoadProblemKind::ParseError) +
                      "scripts/open.txt RecursiveLoadFromBuffer:  got EOF instead of keyname in x",
                  kind(LoadProblemKind::ScriptNotParsed) + "scripts/open.txt ",
                  kind(LoadProblemKind::SoundDefsUndefined) + "scripts/nodefs.txt ",
                  kind(LoadProblemKind::ScriptMissing) + "scripts/absent.txt ",
              }));
    // The block left open: where its name was read, and the error at the end of the text.
    const hx::LoadProblem& left = report.problems[1];
    // The text is 51 bytes long, so the error lies at 51, one past the last byte.
    EXPECT_EQ(left.offset, static_cast<int>(open.size()));
    // The quoted name starts at 24 and is 6 bytes long, so the block's place is 30, just after the
    // closing quote.
    EXPECT_EQ(left.blockOffset, static_cast<int>(open.find("\"left\"") + 6));
}

// The sound-script fuzzer's seeds (deep nesting, cut tokens, includes of
// themselves, syntax errors, ...): with a report the library prints exactly
// what it prints without one, and every place in the report lies in its file.
TEST_F(LoadReports, HostileScriptsLoadAlikeAndPlacesStayInTheirFiles) {
    // A seed is cut at the byte 0x1e into up to three parts, which become these files in this
    // order.
    const char* const files[] = {"scripts/sounds.txt", "scripts/added.txt", "scripts/inc.txt"};
    sound()->AddScript("scripts/added.txt");
    const std::string corpus = hxtest::SourceDir() + "/fuzz/sound_scripts/corpus";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::size_t start = 0;
        for (int f = 0; f < 3; ++f) {
            // The last file takes all that is left, further separators included. When no separator
            // is found, the part runs to the end of the seed.
            std::size_t stop = f < 2 ? bytes.find('\x1e', start) : std::string::npos;
            if (stop == std::string::npos) stop = bytes.size();
            // Once the seed is used up, `start` is one past its end and substr would throw, hence
            // the min. For a seed of "A", 0x1e, "B" the files get "A", "B" and nothing. Writing
            // the empty one matters too: it replaces what the previous seed left there.
            game.Write(files[f], bytes.substr(std::min(start, bytes.size()), stop - std::min(start, bytes.size())));
            start = stop + 1;
        }
        std::vector<std::string> printed[2], altPrinted[2];
        for (int withReport = 0; withReport < 2; ++withReport) {
            // The run with the report comes last, so the checks below see the report of this seed.
            client->AttachLoadReport(withReport ? &report : nullptr);
            host().ClearPrints();
            client->LoadScripts(true);
            printed[withReport] = host().Prints();
            altPrinted[withReport] = host().AltPrints();
        }
        const std::string seed = entry.path().filename().string();
        EXPECT_EQ(printed[0], printed[1]) << seed;
        EXPECT_EQ(altPrinted[0], altPrinted[1]) << seed;
        EXPECT_EQ(report.definitions.size(), Definitions().size()) << seed;
        // A place with no offset passes before its file is looked up. An offset equal to the size
        // is valid, since an error at the end of the text lies there. The error_code form turns an
        // unreadable file into a failed check instead of an exception.
        const auto inFile = [&](std::uint32_t file, int offset) {
            if (offset == hx::kNoOffset) return true;
            std::error_code ec;
            const auto size = std::filesystem::file_size(game.Path() + "/" + report.files.at(file), ec);
            return !ec && offset >= 0 && static_cast<std::uintmax_t>(offset) <= size;
        };
        for (const auto& d : report.definitions) {
            EXPECT_TRUE(inFile(d.place.file, d.place.offset)) << seed << " " << d.name;
            for (const auto& f : d.fields) EXPECT_TRUE(inFile(f.place.file, f.place.offset)) << seed << " " << d.name;
            for (const auto& c : d.clips) EXPECT_TRUE(inFile(c.place.file, c.place.offset)) << seed << " " << d.name;
        }
        for (const auto& p : report.problems) {
            EXPECT_TRUE(inFile(p.script, p.offset)) << seed << " " << p.details;
            EXPECT_TRUE(inFile(p.script, p.blockOffset)) << seed << " " << p.details;
        }
        ++seeds;
    }
    // An empty corpus directory would otherwise let the test pass without checking anything.
    EXPECT_GE(seeds, 5);
}

}  // namespace
