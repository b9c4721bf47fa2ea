// hxhost check on a game directory with known problems, in text and JSON, and
// on the bundled demo, which is clean.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// Holds no state; it offers the shared broken game to the tests that want it, while the others
// build folders of their own.
class HxhostCheck : public ::testing::Test {
protected:
    // extra.txt is written for every caller but read just when a test names it with --script. Of
    // the clips named in the main script t.wav is the one made, so a sound using it alone has no
    // clip problem.
    static std::string BrokenGame() {
        const std::string game = hxtest::ScratchDir("hxhost_check_broken");
        hxtest::WriteFile(game + "/scripts/sounds.txt", kBrokenScript);
        hxtest::WriteFile(game + "/scripts/extra.txt", kBrokenAdded);
        fs::create_directories(game + "/sound");
        hxtest::Sox({"-n", "-r", "22050", "-b", "16", "-c", "1", game + "/sound/t.wav", "synth", "0.1", "sine", "440"});
        return game;
    }
};

// Found by fuzz_check: a name that is not UTF-8 threw out of the JSON writer
// and aborted the check.
TEST_F(HxhostCheck, BytesThatAreNotUtf8AreReplacedInJson) {
    const std::string game = hxtest::ScratchDir("hxhost_check_bytes");
    // The bytes FF and FE cannot occur in UTF-8. A hex escape takes in all the hex digits that
    // follow it, so these stop correctly because a quote and a dot come next.
    hxtest::WriteFile(game + "/scripts/sounds.txt", "\"s\" { \"attenuations\" { } \"SoundDefs\" { \"a\xFF\" { \"clip\" \"b\xFE.wav\" } } }\n");
    auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;  // the clip is missing
    json doc = json::parse(r.out);
    ASSERT_EQ(doc["sounds"].size(), 1u);
    // The three bytes are the UTF-8 form of U+FFFD, the replacement character, which takes the
    // place of the one bad byte; the letter before it is kept.
    EXPECT_EQ(doc["sounds"][0]["name"], "a\xEF\xBF\xBD");
}

// Checks the report from two sides: the sets of sounds per kind say who is affected, and the
// totals say that nothing else was reported. The table holds the 14 sounds of the main script,
// because the added script is dropped with its "e1".
TEST_F(HxhostCheck, ReportsEveryWholeTableProblemAndFailsInJson) {
    const std::string game = BrokenGame();
    auto r = hxtest::RunHxhost(
        {"check", "--game", game, "--script", "scripts/extra.txt", "--script", "scripts/absent.txt", "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    json doc = json::parse(r.out);
    ASSERT_EQ(doc["sounds"].size(), 14u);

    // A set hides repeats, so two problems of one kind for the same sound look like one here; the
    // error total further down catches them.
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
    // The subscript creates an empty set for a kind that was not reported, which then shows as a
    // plain mismatch under that kind's name.
    for (const auto& [kind, sounds] : expected) EXPECT_EQ(soundsByKind[kind], sounds) << kind;
    // The added script's parse error, with its file, line and block; then the script itself.
    json parseError;
    for (const auto& p : doc["problems"])
        if (p["kind"] == "parse-error") parseError = p;
    // parseError starts as null and is filled just when such a problem exists, so this guards the
    // field checks after it.
    ASSERT_FALSE(parseError.is_null()) << doc["problems"].dump(1);
    EXPECT_EQ(parseError["file"], "scripts/extra.txt");
    EXPECT_EQ(parseError["line"], 1);
    EXPECT_EQ(parseError["message"], "RecursiveLoadFromBuffer:  got } in key (in block \"e1\" begun at line 1)");
    // Only the problems listed: "ok" and the rest are clean.
    EXPECT_EQ(doc["errors"].get<int>(), 13) << doc["problems"].dump(1);
    EXPECT_EQ(doc["warnings"].get<int>(), 0) << doc["problems"].dump(1);

    // The two sides disagree on repeated names and letter-case variants.
    const json& dup = doc["sounds"][1];
    EXPECT_EQ(dup["name"], "dup");
    // "dup" is defined at 1 and again at 4. Looked up by name, the server arrives at the last one
    // and the client at the first, so a sound sent by index would not mean the same on both sides.
    EXPECT_EQ(dup["server_index"], 4);
    EXPECT_EQ(dup["client_index"], 1);
    // "Foo" is 2 and "foo" is 3. The server finds the exact spelling, while the client ignores
    // letter case and stops at the earlier "Foo".
    EXPECT_EQ(doc["sounds"][3]["server_index"], 3);
    EXPECT_EQ(doc["sounds"][3]["client_index"], 2);
    // Values as the client resolved them.
    const json& ok = doc["sounds"][0];
    EXPECT_FLOAT_EQ(ok["attn"]["value"].get<float>(), 0.5f);
    EXPECT_EQ(ok["attn"]["from"], "attenuations");
    EXPECT_EQ(doc["sounds"][8]["channel"]["text"], "CHAN_LOUD");
    const json& gone = doc["sounds"][13]["clips"]["near"];
    // One clip of the list loaded and one did not, and the report must keep the two apart instead
    // of calling the whole list missing.
    EXPECT_EQ(gone["found"], json::array({"t.wav"}));
    EXPECT_EQ(gone["missing"], json::array({"missing.wav"}));
    // The console of both loads is part of the report.
    EXPECT_FALSE(doc["console"]["server"].empty());
    // Just the presence of messages is checked, as their wording is left to other tests.
    EXPECT_FALSE(doc["console"]["client"].empty());
}

TEST_F(HxhostCheck, TextReportShowsTheTableAndTheProblems) {
    const std::string game = BrokenGame();
    auto r = hxtest::RunHxhost({"check", "--game", game});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    for (const char* expected : {
             "sound table (14 sounds)",
             "   1  dup    [scripts/sounds.txt:7]  server finds it as 4, client as 1",
             "error [blend-cycle] scripts/sounds.txt:11 ring.a: blend chain ring.a -> ring.b -> ring.a never ends",
             "error [blend-missing] scripts/sounds.txt:13 lonely: blend target \"nobody\" does not exist",
             "error [attn-missing] scripts/sounds.txt:16 named: attn \"ATTN_LOUD\" is not in the attenuations block",
             "error [far-unreachable] scripts/sounds.txt:17 near: the far variant can never play: maxDistance is 40",
             "error [clip-missing] scripts/sounds.txt:19 gone: near clip \"missing.wav\" did not load",
             "near  t.wav   MISSING missing.wav",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(HxhostCheck, TheDemoGameIsClean) {
    // The demo's scripts with its clips made the way `make demo` makes them.
    const std::string game = hxtest::ScratchDir("hxhost_check_demo");
    fs::copy(hxtest::SourceDir() + "/demo/scripts", game + "/scripts", fs::copy_options::recursive);
    // Copying a single file does not create its folder, so this comes before talk.wav is copied.
    fs::create_directories(game + "/sound/misc");
    fs::copy(hxtest::SourceDir() + "/demo/sound/misc/talk.wav", game + "/sound/misc/talk.wav");
    auto made = hxtest::RunProgram({"bash", hxtest::SourceDir() + "/demo/make_sounds.sh", game + "/sound"});
    // Stops here if the clips could not be made; otherwise the check would report them missing and
    // hide the real reason.
    ASSERT_EQ(made.exitCode, 0) << made.err;

    auto r = hxtest::RunHxhost({"check", "--game", game, "--script", "scripts/demo_extra.txt", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["errors"], 0) << doc["problems"].dump(1);
    EXPECT_EQ(doc["warnings"], 0) << doc["problems"].dump(1);
    // Counts the sounds of the demo's scripts together, so adding one to the demo means raising
    // this number.
    EXPECT_EQ(doc["sounds"].size(), 12u);
    for (const auto& s : doc["sounds"]) {
        // Finding each sound at its own index on both sides means that no name is repeated or
        // differs from another just in letter case.
        EXPECT_EQ(s["server_index"], s["index"]) << s["name"];
        EXPECT_EQ(s["client_index"], s["index"]) << s["name"];
        EXPECT_FALSE(s["clips"]["near"]["found"].empty()) << s["name"];
    }
}

// Common mistakes, each with its script line; typos are warnings, what
// cannot play is an error.
const char* const kMistakes = R"("sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" }
    "SoundDefs"
    {
        "typo.clip"   { "cilp" "t.wav" }
        "typo.loop"   { "clip" "t.wav"  "playloped" "1" }
        "typo.pitch"  { "clip" "t.wav"  "pitchmin" "0.5" }
        "typo.attn"   { "clip" "t.wav"  "atn" "0.5" }
        "neg.attn"    { "clip" "t.wav"  "attn" "-1" }
        "loud"        { "clip" "t.wav"  "vol" "1.5" }
        "quiet.far"   { "clip" "t.wav"  "vol_var" "-0.5" }
        "pitch.range" { "clip" "t.wav"  "pitch_min" "1.5"  "pitch_max" "0.5" }
        "pitch.high"  { "clip" "t.wav"  "pitch" "3" }
        "pitch.zero"  { "clip" "t.wav"  "pitch" "0" }
        "no.clips"    { "clips" { } }
        "loop.text"   { "clip" "t.wav"  "playlooped" "yes" }
        "backslash"   { "clip" "sub\t.wav" }
        "case"        { "clip" "Sub/T.WAV" }
        "junk"        { "clip" "junk.wav" }
    }
}
)";

// The line (from 1) holding the first occurrence of needle.
int LineOf(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// One script holds many separate mistakes, and the test accounts for all that is reported: each
// expected row uses up one problem, and none may be left over. That also keeps the correct keys in
// these definitions from raising warnings unnoticed.
TEST_F(HxhostCheck, CommonMistakesAreNamedWithTheirLines) {
    const std::string game = hxtest::ScratchDir("hxhost_check_mistakes");
    hxtest::WriteFile(game + "/scripts/sounds.txt", kMistakes);
    fs::create_directories(game + "/sound/sub");
    hxtest::Sox({"-n", "-r", "22050", "-b", "16", "-c", "1", game + "/sound/t.wav", "synth", "0.1", "sine", "440"});
    // Gives the "case" sound a file that matches its clip in everything but letter case. It does
    // not help the "backslash" sound, whose clip is written with a backslash and must still fail
    // to load.
    fs::copy_file(game + "/sound/t.wav", game + "/sound/sub/t.wav");
    // The file exists and starts like a WAV but holds no audio, which separates a clip that cannot
    // be decoded from one that is missing.
    hxtest::WriteFile(game + "/sound/junk.wav", "RIFF, but only in name");
    auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    const json doc = json::parse(r.out);

    struct Expected {
        const char* severity;
        const char* kind;
        const char* sound;
        const char* lineOf;  // a text on the line the problem names
        const char* says;    // part of the message
    };
    const std::string text = kMistakes;
    // A sound may have two rows: the misspelled "clip" key gives a warning and then an error, as
    // the default clip is not there either, and the backslash path gives a warning and a failed
    // load.
    const Expected expected[] = {
        {"warning", "unknown-key", "typo.clip", "\"cilp\"", "\"cilp\" is not a key of a definition and is ignored; did you mean clip?"},
        {"error", "clip-missing", "typo.clip", "\"typo.clip\"", "near clip \"misc/talk.wav\" (the default: the definition names no clip) did not load"},
        {"warning", "unknown-key", "typo.loop", "playloped", "did you mean playlooped?"},
        {"warning", "unknown-key", "typo.pitch", "pitchmin", "did you mean pitch_min?"},
        {"warning", "unknown-key", "typo.attn", "\"atn\"", "did you mean attn?"},
        {"warning", "attn-negative", "neg.attn", "\"neg.attn\"", "attn is negative (-1)"},
        {"warning", "value-clamped", "loud", "\"loud\"", "vol \"1.5\" is outside 0..1: the client uses 1"},
        {"warning", "value-clamped", "quiet.far", "\"quiet.far\"", "vol_var \"-0.5\" is outside 0..1: the client uses 0"},
        {"warning", "pitch-range", "pitch.range", "\"pitch.range\"", "pitch_min 1.5 is above pitch_max 0.5"},
        {"warning", "pitch-clamped", "pitch.high", "\"pitch.high\"", "pitch \"3\" is above 2: the client uses 1"},
        {"warning", "pitch-clamped", "pitch.zero", "\"pitch.zero\"", "a pitch of 0 or less is played at pitch 0"},
        {"warning", "empty-clips", "no.clips", "\"no.clips\"", "\"clips\" block is empty: the sound has no near clip"},
        {"warning", "playlooped-text", "loop.text", "\"loop.text\"", "playlooped \"yes\" is not a number: it reads as 0"},
        {"warning", "backslash", "backslash", "\"backslash\"", "has backslashes"},
        {"error", "clip-missing", "backslash", "\"backslash\"", "near clip \"sub\\t.wav\" did not load"},
        {"error", "clip-case", "case", "\"case\"", "a file differs only in letter case: sound/sub/t.wav"},
        {"error", "clip-undecodable", "junk", "\"junk\"",
         "is there, but the audio library cannot decode it (it says: Failed to open sound file"},
    };
    // A copy, so that matched entries can be removed while doc stays whole for the failure
    // messages.
    std::vector<json> problems(doc["problems"].begin(), doc["problems"].end());
    for (const Expected& e : expected) {
        auto found = std::find_if(problems.begin(), problems.end(), [&](const json& p) {
            return p["kind"] == e.kind && p["sound"] == e.sound;
        });
        ASSERT_NE(found, problems.end()) << e.kind << " " << e.sound << "\n" << doc["problems"].dump(1);
        EXPECT_EQ((*found)["severity"], e.severity) << e.kind << " " << e.sound;
        EXPECT_EQ((*found)["file"], "scripts/sounds.txt") << e.kind << " " << e.sound;
        EXPECT_EQ((*found)["line"], LineOf(text, e.lineOf)) << e.kind << " " << e.sound;
        EXPECT_NE((*found)["message"].get<std::string>().find(e.says), std::string::npos)
            << e.kind << " " << e.sound << ": " << (*found)["message"];
        // Comes last in the loop because erasing invalidates the iterator. Removing the entry also
        // means that a second problem with the same kind and sound needs a row of its own.
        problems.erase(found);
    }
    // Nothing else: the clean keys of these definitions raise nothing.
    EXPECT_TRUE(problems.empty()) << json(problems).dump(1);
}

TEST_F(HxhostCheck, ParseErrorsAndEncodingsPointAtTheirLines) {
    struct Case {
        const char* name;
        std::string script;
        const char* kind;
        int line;
        const char* says;
    };
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each ASCII character gives little-endian UTF-16, matching the mark at the
    // start.
    for (char c : std::string("\"sounds\" { }\n")) utf16 += std::string(1, c) + std::string(1, '\0');
    const Case cases[] = {
        // The final "}" missing: the outer block is never closed.
        {"open", "\"sounds\"\n{\n  \"attenuations\" { }\n  \"SoundDefs\"\n  {\n    \"a\" { \"clip\" \"t.wav\" }\n  }\n",
         "parse-error", 7, "RecursiveLoadFromBuffer:  got EOF instead of keyname: block \"sounds\" begun at line 1 is never closed"},
        {"value", "\"sounds\"\n{\n  \"attenuations\" { }\n  \"SoundDefs\"\n  {\n    \"a\" { \"clip\" }\n  }\n}\n",
         "parse-error", 6, "RecursiveLoadFromBuffer:  got } in key (in block \"a\" begun at line 6)"},
        {"utf16", utf16, "utf16", 0, "the file is UTF-16"},
    };
    for (const Case& c : cases) {
        const std::string game = hxtest::ScratchDir(std::string("hxhost_check_parse_") + c.name);
        fs::create_directories(game + "/scripts");
        // Binary mode writes the UTF-16 bytes unchanged. The stream does not create folders, so
        // the scripts folder is made first, and it closes at the end of the statement, before the
        // check runs.
        std::ofstream(game + "/scripts/sounds.txt", std::ios::binary) << c.script;
        auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
        ASSERT_EQ(r.exitCode, 1) << c.name << "\n" << r.out << r.err;
        const json doc = json::parse(r.out);
        bool seen = false;
        for (const auto& p : doc["problems"]) {
            if (p["kind"] != c.kind) continue;
            seen = true;
            EXPECT_EQ(p["file"], "scripts/sounds.txt") << c.name;
            EXPECT_EQ(p["line"], c.line) << c.name;
            EXPECT_NE(p["message"].get<std::string>().find(c.says), std::string::npos) << c.name << ": " << p["message"];
            // Just the first problem of the kind is compared; errors that follow from it may come
            // after.
            break;
        }
        // Without this a report lacking the kind would pass, since the loop would skip each entry
        // and compare nothing.
        EXPECT_TRUE(seen) << c.name << "\n" << doc["problems"].dump(1);
    }
}

// Each clip that fails to load used to cost an open and a close of the audio
// device (about 13 ms): the device now stays open for the whole check.
TEST_F(HxhostCheck, MissingClipsDoNotReopenTheAudioDevice) {
    const std::string game = hxtest::ScratchDir("hxhost_check_missing_clips");
    std::string script = "\"sounds\" { \"attenuations\" { } \"SoundDefs\" {\n";
    // Each sound names a different missing path, so no earlier failure can stand in for a later
    // one and there are 40 separate load attempts.
    for (int i = 0; i < 40; ++i) script += "\"s" + std::to_string(i) + "\" { \"clip\" \"none/" + std::to_string(i) + ".wav\" }\n";
    hxtest::WriteFile(game + "/scripts/sounds.txt", script + "} }\n");
    // ALSOFT_LOGLEVEL makes OpenAL Soft write its log to stderr, where the contexts are counted,
    // and the null driver lets the test run on a machine without sound hardware.
    auto r = hxtest::RunProgram(
        {"env", "ALSOFT_LOGLEVEL=3", "ALSOFT_DRIVERS=null", hxtest::BuildDir() + "/hxhost", "check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    // Shows that all 40 clips were tried; the count of one context below would mean little if the
    // check had stopped early.
    EXPECT_EQ(json::parse(r.out)["errors"], 40);
    std::size_t contexts = 0;
    // Counts the log lines by searching again from one character past the previous match. A device
    // reopened per clip would give about one line for each of the 40.
    for (std::size_t at = r.err.find("Created context"); at != std::string::npos; at = r.err.find("Created context", at + 1))
        ++contexts;
    EXPECT_EQ(contexts, 1u) << r.err.substr(0, 2000);
}

}  // namespace

namespace {

// Sets a 16-bit field of a file (little-endian), as a WAV header holds them.
void Patch16(const std::string& path, std::streamoff at, std::uint16_t value) {
    // Opened for reading and writing together, because a stream opened for output alone would
    // empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The low byte goes first: 12 is stored as 0C 00.
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    file.seekp(at);
    file.write(bytes, 2);
}

}  // namespace

// A corpus of the encodings a mod may ship: those the audio library reads
// load without a word; each it refuses is named, with what it does read,
// beside the library's own message; a file cut short is the part it holds.
TEST(HxhostCheckClips, EveryRefusedEncodingIsNamed) {
    const std::string game = hxtest::ScratchDir("hxhost_check_encodings");
    const std::string sound = game + "/sound/";
    fs::create_directories(sound);
    // One clip of the corpus. Its file name also serves as the name of its sound, which is how a
    // problem is traced back to its row.
    struct Clip {
        const char* file;
        std::vector<std::string> sox;  // output options for sox
        const char* refusedAs;         // null: loads
    };
    const Clip clips[] = {
        {"pcm8.wav", {"-b", "8", "-e", "unsigned"}, nullptr},
        {"pcm16.wav", {"-b", "16"}, nullptr},
        {"pcm24.wav", {"-b", "24"}, nullptr},
        {"pcm32.wav", {"-b", "32", "-e", "signed"}, nullptr},
        {"quad.wav", {"-b", "16", "-c", "4"}, nullptr},
        {"six.flac", {"-b", "16", "-c", "6"}, nullptr},
        {"flac24.flac", {"-b", "24", "-r", "96000", "-c", "2"}, nullptr},
        {"vorbis.ogg", {"-c", "2"}, nullptr},
        {"ulaw.wav", {"-e", "u-law"}, "is mu-law WAV"},
        {"alaw.wav", {"-e", "a-law"}, "is A-law WAV"},
        {"ima.wav", {"-e", "ima-adpcm"}, "is IMA ADPCM WAV"},
        {"ms.wav", {"-e", "ms-adpcm"}, "is MS ADPCM WAV"},
        {"f32.wav", {"-b", "32", "-e", "float"}, "is 32-bit float WAV"},
        {"f64.wav", {"-b", "64", "-e", "float"}, "is 64-bit float WAV"},
        {"rifx.wav", {"-b", "16", "-B"}, "is big-endian WAV (RIFX)"},
        // Extensible as sox writes 32-bit PCM, its subformat patched below.
        {"ext-float.wav", {"-b", "32", "-e", "signed"}, "is extensible WAV whose subformat is 32-bit float"},
        {"three.wav", {"-b", "16", "-c", "3"}, "is WAV with 3 channels"},
        {"five.flac", {"-b", "16", "-c", "5"}, "is FLAC with 5 channels"},
        {"twelve.wav", {"-b", "16"}, "is 12-bit WAV"},  // its header patched below
        {"twenty.flac", {"-b", "16"}, "is FLAC of 20-bit samples"},  // its stream information patched below
        {"cut.wav", {"-b", "16"}, nullptr},              // cut below
    };
    std::string defs;
    for (const Clip& c : clips) {
        // With -n there is no input file and synth supplies the signal. A row's own options come
        // after the defaults, so its -r or -c replaces the 22050 or the 1 given here.
        std::vector<std::string> args = {"-n", "-r", "22050", "-c", "1"};
        args.insert(args.end(), c.sox.begin(), c.sox.end());
        args.insert(args.end(), {sound + c.file, "synth", "0.2", "sine", "440"});
        hxtest::Sox(args);
        ASSERT_TRUE(fs::exists(sound + c.file)) << c.file;
        defs += std::string("        \"") + c.file + "\" { \"clip\" \"" + c.file + "\" }\n";
    }
    // Just the header changes, from 16 to 12 bits; the samples stay as sox wrote them.
    Patch16(sound + "twelve.wav", 34, 12);   // bits per sample of a plain 44-byte header
    // The RIFF header and the head of the format chunk take 20 bytes, the basic format fields 16,
    // and the extension's size, valid bits and channel mask 8, so the subformat starts at byte 44.
    Patch16(sound + "ext-float.wav", 44, 3);  // the subformat's tag: IEEE float
    {
        // Sample size less one (19) in bit 0 of byte 20 and bits 7..4 of byte 21.
        std::fstream file(sound + "twenty.flac", std::ios::binary | std::ios::in | std::ios::out);
        char bits[2];
        file.seekg(20);
        file.read(bits, 2);
        // 19 is 10011 in binary: the leading 1 goes into bit 0 here, and 0011 goes into the upper
        // half of the next byte as 0x30. The masks keep what shares these bytes, the end of the
        // sample rate and the channel count in the first, the start of the total sample count in
        // the second.
        bits[0] = static_cast<char>((bits[0] & 0xFE) | 1);
        bits[1] = static_cast<char>((bits[1] & 0x0F) | 0x30);
        // A file stream needs a seek between reading and writing, and the read has moved the
        // position past the two bytes anyway.
        file.seekp(20);
        file.write(bits, 2);
    }
    // Keeps the 44-byte header and 1000 samples of two bytes each. The tone had 0.2 x 22050 = 4410
    // samples, and the header still announces them all.
    fs::resize_file(sound + "cut.wav", 44 + 2 * 1000);
    hxtest::WriteFile(game + "/scripts/sounds.txt",
                      "\"sounds\" {\n    \"attenuations\" { }\n    \"SoundDefs\"\n    {\n" + defs + "    }\n}\n");

    auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    const json doc = json::parse(r.out);
    std::map<std::string, json> problems;
    // emplace keeps the first problem of a sound and ignores later ones, so the kind compared
    // below is the one reported first.
    for (const json& p : doc["problems"]) problems.emplace(p["sound"].get<std::string>(), p);
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.file);
        auto found = problems.find(c.file);
        if (!c.refusedAs) {
            // The streamed text is evaluated just when the comparison fails, that is, when found
            // points at a real entry.
            EXPECT_EQ(found, problems.end()) << found->second.dump();
            continue;
        }
        ASSERT_NE(found, problems.end());
        EXPECT_EQ(found->second["kind"], "clip-encoding");
        const std::string message = found->second["message"];
        EXPECT_NE(message.find(std::string("sound/") + c.file + " " + c.refusedAs + ", which the audio library does "
                               "not read (it reads WAV of 8, 16, 24 or 32-bit integer PCM"),
                  std::string::npos)
            << message;
        // The library's own message, except where the file is kept from its
        // reader (which would end the process on it).
        EXPECT_EQ(message.find("(it says: ") != std::string::npos, std::string(c.file) != "twenty.flac") << message;
    }
    // The console of the load is the library's own: one line per refused clip.
    std::size_t failed = 0;
    // rfind with position 0 tests whether the line starts with the prefix, and the result adds 0
    // or 1 to the count.
    for (const json& line : doc["console"]["client"]) failed += line.get<std::string>().rfind("Failed to load: ", 0) == 0;
    // 12 of the 21 clips have a refusal text. twenty.flac is among them, so its failure must be
    // logged in the same way though the library never reads the file.
    EXPECT_EQ(failed, 12u);
    // Every clip the library reads is found, the cut one too; no other is.
    for (const json& row : doc["sounds"]) {
        const std::string name = row["name"];
        const bool refused = problems.count(name) > 0;
        // The list must hold exactly the clip itself or nothing, so a refused file cannot also
        // count as found.
        EXPECT_EQ(row["clips"]["near"]["found"], refused ? json::array() : json::array({name})) << name;
    }
}
