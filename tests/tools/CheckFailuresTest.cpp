// hxhost check on games whose files are wrong in ways the library only half
// says: each case a game, the one problem it must name (kind, file, line,
// words) and the exit status. Then the output that cannot be written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "HxhostRunner.h"
#include "ProblemKinds.h"
#include "support/TestPaths.h"

namespace {

using hxhost::Info;
using hxhost::ProblemKind;
using nlohmann::json;
namespace fs = std::filesystem;

// The tests write small game folders, run hxhost check on them, mostly with --json, and compare
// the problems it lists with what was put wrong. Most games start from one valid script and one
// generated tone, so that the damage a case adds is the thing that shows. Kinds and severities are
// taken from the table in ProblemKinds.h in many places, which ties the expectations to the
// program's own names. Further tests cover how problems link to their cause, how repeated console
// messages are collapsed, the order of the text report, and output that cannot be written.
const std::string kOneSound = "\"sounds\"\n{\n  \"attenuations\" { }\n  \"SoundDefs\" { \"a\" { \"clip\" \"t.wav\" } }\n}\n";

// Makes the clip that the shared script names: a mono 16-bit sine of 0.05 seconds. The folder is
// created first because sox does not create it.
void Tone(const std::string& game) {
    fs::create_directories(game + "/sound");
    hxtest::Sox({"-n", "-r", "22050", "-b", "16", "-c", "1", game + "/sound/t.wav", "synth", "0.05", "sine", "440"});
}

// Writes the bytes as they are, zeros included, which the byte order mark and UTF-16 cases depend
// on. The stream is a temporary, so it is flushed and closed at the end of its statement, before
// the check reads the file.
void Raw(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Root reads every file whatever its mode: the check then runs as nobody.
hxtest::HxhostResult RunCheckUnprivileged(const std::vector<std::string>& args) {
    std::vector<std::string> command;
    // An ordinary user is already stopped by a mode of none, so the prefix is added just for root.
    // It has to stand before the program's path, since setpriv runs what follows its options. It
    // also wants a decision on supplementary groups when the group changes, hence --clear-groups.
    if (geteuid() == 0) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    command.push_back(hxtest::HxhostPath());
    command.insert(command.end(), args.begin(), args.end());
    return hxtest::RunProgram(command);
}

// One row of the table below. The last three fields have defaults, so a row may stop after the
// message text.
struct Case {
    const char* name;
    // Fills the game folder; it gets the final path, after any lengthening by gameLength.
    std::function<void(const std::string& game)> make;
    std::vector<std::string> args;  // after --game DIR
    int exit;
    ProblemKind kind;
    const char* file;
    // 0 stands for a problem of the file as a whole, such as a script that is a directory or is
    // UTF-16.
    int line;
    const char* says;
    // -1 skips the comparison, while 0 demands an empty table: the unreadable script expects 0,
    // the script that is a directory leaves the size open.
    int sounds = -1;  // the table's size, when it matters
    bool unprivileged = false;
    std::size_t gameLength = 0;  // a game folder this long (0: the scratch folder)
};

// Each row builds its folder, runs the check and looks up the first problem of the row's kind;
// other problems may stand beside it. The ASSERT checks leave the whole test, so a row that fails
// one of them keeps the later rows from running.
TEST(HxhostCheckFailures, EachBadGameIsNamedWithItsCause) {
    const std::string utf16 = [] {
        std::string t = "\xFF\xFE";
        // Little-endian UTF-16 of plain ASCII is each character followed by a zero byte, so "s"
        // becomes 73 00. The zero is added as a one-character string because appending the literal
        // "\0" would add nothing.
        for (char c : kOneSound) t += std::string(1, c) + std::string(1, '\0');
        return t;
    }();
    const Case cases[] = {
        {"script-dir", [](const std::string& g) { fs::create_directories(g + "/scripts/sounds.txt"); }, {}, 1,
         ProblemKind::Script, "scripts/sounds.txt", 0, "scripts/sounds.txt is a directory, not a file"},
        {"added-dir",
         [](const std::string& g) {
             Tone(g);
             // The main script is valid and its one sound must survive, so the failing exit status
             // comes from the added script alone.
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
             fs::create_directories(g + "/scripts/more");
         },
         {"--script", "scripts/more"}, 1, ProblemKind::Script, "scripts/more", 0,
         "added script scripts/more is a directory, not a file", 1},
        {"script-fifo", [](const std::string& g) {
             fs::create_directories(g + "/scripts");
             // Opening a FIFO for reading waits for a writer, and there is none, so the check has
             // to look at the file type before it opens the path; otherwise this case would hang.
             // An ASSERT in a lambda leaves just the lambda, and the row would then go on without
             // the FIFO.
             ASSERT_EQ(mkfifo((g + "/scripts/sounds.txt").c_str(), 0644), 0);
         }, {}, 1, ProblemKind::Script, "scripts/sounds.txt", 0, "is not a regular file"},
        {"script-unreadable", [](const std::string& g) {
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
             fs::permissions(g + "/scripts/sounds.txt", fs::perms::none);
         }, {}, 1, ProblemKind::Script, "scripts/sounds.txt", 0, "the script cannot be read (permission denied)", 0, true},
        {"folder-unsearchable", [](const std::string& g) {
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
             // The script itself stays readable; taking the search permission from its folder
             // makes the lookup of the path fail instead.
             fs::permissions(g + "/scripts", fs::perms::none);
         }, {}, 1, ProblemKind::Script, "scripts/sounds.txt", 0,
         "scripts/sounds.txt cannot be read (permission denied)", 0, true},
        {"clip-unreadable", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
             fs::permissions(g + "/sound/t.wav", fs::perms::none);
         }, {}, 1, ProblemKind::ClipUnreadable, "scripts/sounds.txt", 4,
         "near clip \"t.wav\" did not load: sound/t.wav cannot be read (permission denied)", 1, true},
        {"self-include", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "#include \"sounds.txt\"\n");
         }, {}, 0, ProblemKind::IncludeCycle, "scripts/sounds.txt", 6,
         "the included file scripts/sounds.txt is already being read", 1},
        {"include-cycle", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "#include \"other.txt\"\n");
             hxtest::WriteFile(g + "/scripts/other.txt", "\"other\" { }\n#include \"sounds.txt\"\n");
         }, {}, 0, ProblemKind::IncludeCycle, "scripts/other.txt", 2,
         "the included file scripts/sounds.txt is already being read", 1},
        {"include-case", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "#include \"More.txt\"\n");
             // This case needs a file system that tells letter case apart; on one that does not,
             // More.txt would open this file.
             hxtest::WriteFile(g + "/scripts/more.txt", "\"more\" { }\n");
         }, {}, 1, ProblemKind::IncludeCase, "scripts/sounds.txt", 6,
         "scripts/More.txt is not there; a file differs only in letter case: scripts/more.txt", 1},
        {"include-dir", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "#include \"more\"\n");
             fs::create_directories(g + "/scripts/more");
         }, {}, 1, ProblemKind::Include, "scripts/sounds.txt", 6,
         "the included file scripts/more is a directory, not a file", 1},
        {"include-unreadable", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "#include \"more.txt\"\n");
             hxtest::WriteFile(g + "/scripts/more.txt", "\"more\" { }\n");
             fs::permissions(g + "/scripts/more.txt", fs::perms::none);
         }, {}, 1, ProblemKind::Include, "scripts/sounds.txt", 6,
         "the included file scripts/more.txt cannot be read (permission denied): it contributes nothing", 1, true},
        {"stray-brace", [](const std::string& g) {
             Tone(g);
             // The definition of "a" stands before the stray brace, yet the table must be empty: a
             // parse error costs the whole script, not just the part after it.
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "}\n\"x\" { }\n");
         }, {}, 1, ProblemKind::ParseError, "scripts/sounds.txt", 6, "unexpected } (a closing brace with no block open)", 0},
        {"second-block", [](const std::string& g) {
             Tone(g);
             // The table size of 1 shows that "b" did not get in: "more" is the second outer block
             // of the file.
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound + "\"more\"\n{\n  \"SoundDefs\" { \"b\" { } }\n}\n");
         }, {}, 0, ProblemKind::SecondBlock, "scripts/sounds.txt", 6,
         "the outer block \"more\" holds \"SoundDefs\", but only the first outer block", 1},
        {"second-block-added", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
             hxtest::WriteFile(g + "/scripts/more.txt", "\"a\" { \"SoundDefs\" { } }\n\"b\" { \"SoundDefs\" { \"c\" { } } }\n");
         }, {"--script", "scripts/more.txt"}, 0, ProblemKind::SecondBlock, "scripts/more.txt", 2,
         "the outer block \"b\" holds \"SoundDefs\", but only the first outer block of a script is read", 1},
        {"bom", [](const std::string& g) {
             Tone(g);
             Raw(g + "/scripts/sounds.txt", "\xEF\xBB\xBF" + kOneSound);
         }, {}, 0, ProblemKind::Utf8Bom, "scripts/sounds.txt", 0, "the library skips it, so the file loads", 1},
        {"utf16", [utf16](const std::string& g) { Raw(g + "/scripts/sounds.txt", utf16); }, {}, 1, ProblemKind::Utf16,
         "scripts/sounds.txt", 0, "the file is UTF-16", 0},
        // "<game>/sound/t.wav" is 258 characters: the library opens "<game>/sound/t."
        {"path-cut", [](const std::string& g) {
             Tone(g);
             hxtest::WriteFile(g + "/scripts/sounds.txt", kOneSound);
         }, {}, 1, ProblemKind::PathCut, "scripts/sounds.txt", 4,
         " is 258 characters, and the library cuts clip paths to 255 (it opened ", 1, false, 258 - 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string game = hxtest::ScratchDir(std::string("hxhost_check_failure_") + c.name);
        if (c.gameLength > 0) {
            // Guards the subtraction below, which is unsigned: a scratch path longer than the
            // wanted length would wrap around and ask for an enormous string.
            ASSERT_LT(game.size() + 2, c.gameLength);
            // Adds one slash and as many letters as bring the path to exactly gameLength. With a
            // scratch path of 40 characters and a length of 246 that is 205 letters, as 40 + 1 +
            // 205 = 246. "/sound/t.wav" adds 12 and makes 258, three more than the 255 the library
            // keeps, so "wav" is lost.
            game += "/" + std::string(c.gameLength - game.size() - 1, 'g');
            fs::create_directories(game);
        }
        c.make(game);
        std::vector<std::string> args = {"check", "--game", game, "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = c.unprivileged ? RunCheckUnprivileged(args) : hxtest::RunHxhost(args);
        // This runs before the assertions because a failed ASSERT returns at once and would leave
        // the folder locked. The capital X restores search permission on directories without
        // making plain files executable.
        if (c.unprivileged) hxtest::RunProgram({"chmod", "-R", "u+rwX", game});  // so it can be removed
        ASSERT_EQ(r.exitCode, c.exit) << r.out << r.err;
        EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
        const json doc = json::parse(r.out);
        const json* found = nullptr;
        // Keeps a pointer to the first match inside doc, so doc must stay alive and unchanged
        // while found is used.
        for (const auto& p : doc["problems"])
            if (p["kind"] == Info(c.kind).name && !found) found = &p;
        ASSERT_NE(found, nullptr) << doc["problems"].dump(1);
        // The severity comes from the kinds table, while the exit status is written out in the
        // row, so turning an error into a warning there also means changing the rows that expect
        // 1.
        EXPECT_EQ((*found)["severity"], hxhost::SeverityName(Info(c.kind).severity));
        EXPECT_EQ((*found)["file"], c.file);
        EXPECT_EQ((*found)["line"], c.line);
        EXPECT_NE((*found)["message"].get<std::string>().find(c.says), std::string::npos) << (*found)["message"];
        if (c.sounds >= 0) {
            EXPECT_EQ(doc["sounds"].size(), static_cast<std::size_t>(c.sounds));
        }
    }
}

// A cause comes first and the errors it explains follow it, each naming it.
TEST(HxhostCheckFailures, ErrorsFollowTheCauseThatExplainsThem) {
    const std::string game = hxtest::ScratchDir("hxhost_check_causes");
    Tone(game);
    hxtest::WriteFile(game + "/scripts/sounds.txt", kOneSound + "}\n\"x\" { }\n");
    const auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    const json problems = json::parse(r.out)["problems"];
    ASSERT_GE(problems.size(), 2u) << problems.dump(1);
    EXPECT_NE(problems[0]["message"].get<std::string>().find("unexpected }"), std::string::npos) << problems.dump(1);
    EXPECT_TRUE(problems[0]["caused_by"].is_null());
    // caused_by is the index of another entry in the same list, and null marks a problem that
    // stands for itself. The stray brace is entry 0, and everything after it must point there,
    // ending with the script that did not parse.
    for (std::size_t i = 1; i < problems.size(); ++i) EXPECT_EQ(problems[i]["caused_by"], 0) << problems.dump(1);
    EXPECT_EQ(problems.back()["kind"], "script");

    // Without --json the same link is shown by indentation and the words "because of that".
    const auto text = hxtest::RunHxhost({"check", "--game", game});
    EXPECT_NE(text.out.find("      because of that: error [script] scripts/sounds.txt: the script did not parse"),
              std::string::npos) << text.out;
}

// What cannot reach its reader is a failure, said once on stderr.
TEST(HxhostCheckFailures, OutputThatCannotBeWrittenIsExit1) {
    const std::string game = hxtest::ScratchDir("hxhost_check_full");
    Tone(game);
    hxtest::WriteFile(game + "/scripts/sounds.txt", kOneSound);
    const std::string played = hxtest::ScratchDir("hxhost_play_full");
    hxtest::WriteToneGame(played);
    hxtest::WriteFile(played + "/scene.txt", "\"scene\" { \"duration\" \"0.5\" \"timeline\" { \"play\" { \"sound\" \"test.tone\"  \"origin\" \"0 0 0\" } } }\n");
    const std::vector<std::vector<std::string>> commands = {
        {"check", "--game", game, "--json"},
        {"check", "--game", game},
        {"--help"},
        {"check", "--help"},
        {"play", "--help"},
        {"--version"},
        {"play", "--game", played, "--quiet", "--out", played + "/out.wav", "--picture", played + "/out.png"}};
    for (const auto& command : commands) {
        // The shell takes the program's path as $0 and the command as $@, quoted so that each
        // argument stays whole. exec replaces the shell, so the exit status and stderr are those
        // of hxhost. On Linux /dev/full opens normally and fails each write with "no space left",
        // so the error appears when output is written and not when it is opened.
        std::vector<std::string> args = {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full", hxtest::HxhostPath()};
        args.insert(args.end(), command.begin(), command.end());
        const auto r = hxtest::RunProgram(args);
        EXPECT_EQ(r.exitCode, 1) << command[0] << " " << command.back() << ": " << r.err;
        // Compared as a whole, so a second message or a partial report on stderr fails too. In the
        // play command just the text report goes to the full device; the WAV and the picture have
        // their own paths.
        EXPECT_EQ(r.err, "hxhost: the output could not be written: No space left on device\n") << command.back();
    }
}

}  // namespace

namespace {

// Values the parser does not take as numbers read as their leading number,
// or 0: each is named with what the client reads.
TEST(HxhostCheckFailures, NumbersThatAreNotNumbersSayWhatTheClientReads) {
    const std::string script = R"("sounds"
{
  "attenuations" { "ATTN_NORM" "0.8" }
  "SoundDefs"
  {
    "comma"  { "clip" "t.wav"  "vol" "0,5" }
    "word"   { "clip" "t.wav"  "vol" "loud" }
    "slash"  { "clip" "t.wav"  "vol" "1/2" }
    "pitch"  { "clip" "t.wav"  "pitch" "1,2" }
    "far"    { "clip" "t.wav"  "maxDistance" "far" }
    "huge"   { "clip" "t.wav"  "vol" "1e300" }
    "attn"   { "clip" "t.wav"  "attn" "0,3" }
    "big"    { "clip" "t.wav"  "attn" "2147483648" }
    "fine"   { "clip" "t.wav"  "attn" "ATTN_NORM"  "vol" "0.5"  "pitch" "1"  "vol_var" "1" }
  }
}
)";
    const std::string game = hxtest::ScratchDir("hxhost_check_numbers");
    Tone(game);
    hxtest::WriteFile(game + "/scripts/sounds.txt", script);
    const auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;  // warnings only
    struct Expected {
        const char* sound;
        int line;
        const char* says;
    };
    // In script order, since the problems are compared by position. "big" and "fine" have no row:
    // neither may raise this kind, one being a valid number and the other using an attenuation
    // name and plain numbers.
    const Expected expected[] = {
        {"comma", 6, "vol \"0,5\" is not a number: the client reads its leading number, 0; did you mean 0.5?"},
        {"word", 7, "vol \"loud\" is not a number: the client reads 0"},
        {"slash", 8, "vol \"1/2\" is not a number: the client reads its leading number, 1"},
        {"pitch", 9, "pitch \"1,2\" is not a number: the client reads its leading number, 1; did you mean 1.2?"},
        {"far", 10, "maxDistance \"far\" is not a number: the client reads 0"},
        {"huge", 11, "vol \"1e300\" is beyond the range of a 32-bit float: it reads as inf, and the client uses 1"},
        {"attn", 12, "attn \"0,3\" is not a number, and no name of the attenuations block: the client reads its "
                     "leading number, 0; did you mean 0.3?"},
    };
    const json doc = json::parse(r.out);
    std::vector<json> problems;
    for (const auto& p : doc["problems"])
        if (p["kind"] == Info(ProblemKind::NotANumber).name) problems.push_back(p);
    // The sizes must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(problems.size(), std::size(expected)) << doc["problems"].dump(1);
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i]["sound"], expected[i].sound);
        EXPECT_EQ(problems[i]["severity"], "warning");
        EXPECT_EQ(problems[i]["line"], expected[i].line) << expected[i].sound;
        EXPECT_EQ(problems[i]["message"], expected[i].says);
    }
    // A number the parser keeps as text is read as that number: no attn-missing for it.
    for (const auto& p : doc["problems"]) EXPECT_NE(p["kind"], Info(ProblemKind::AttnMissing).name) << p.dump();
    // Entry 7, counted from 0, is "big". Its value is 2 to the power 31, one more than a 32-bit
    // int holds and exact as a float, so a detour through int would show here.
    EXPECT_FLOAT_EQ(doc["sounds"][7]["attn"]["value"].get<float>(), 2147483648.0f);
}

}  // namespace

namespace {

// Names beyond the 4 MiB string space all become "": one problem says so,
// and the console's thousands of repeats are one line.
TEST(HxhostCheckFailures, AFullStringSpaceIsOneProblemAndRepeatsAreCollapsed) {
    const std::string game = hxtest::ScratchDir("hxhost_check_string_space");
    Tone(game);
    // All names are distinct and equally long: 114 letters, a dot and five digits make 120
    // characters. 40,000 of them need 4,800,000 bytes, more than the 4,194,304 in 4 MiB, so about
    // 5,000 cannot fit. The buffer holds the five digits and the terminator.
    const auto name = [](int i) {
        char number[8];
        std::snprintf(number, sizeof number, "%05d", i);
        return std::string(114, 'n') + "." + number;
    };
    std::string script = "\"sounds\" { \"attenuations\" { } \"SoundDefs\" {\n";
    for (int i = 0; i < 40000; ++i) script += "\"" + name(i) + "\" { \"clip\" \"t.wav\" }\n";
    hxtest::WriteFile(game + "/scripts/sounds.txt", script + "} }\n");
    const auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    const json doc = json::parse(r.out);
    std::size_t firstLost = 0, lost = 0;
    // The counter moves just for empty names, because && stops before it otherwise; the index is
    // kept when the count was still 0, that is, for the first lost name.
    for (const auto& s : doc["sounds"])
        if (s["name"] == "" && lost++ == 0) firstLost = s["index"].get<std::size_t>();
    // More than proof that the space filled: the count needs at least four digits for the
    // thousands comma put in below.
    ASSERT_GT(lost, 1000u) << "the space did not fill";
    std::vector<json> full;
    for (const auto& p : doc["problems"]) {
        // Thousands of names are affected, so this bound keeps any message from listing them all.
        EXPECT_LT(p["message"].get<std::string>().size(), 1000u) << p["kind"];
        if (p["kind"] == Info(ProblemKind::StringSpace).name) full.push_back(p);
        // The names that all became "" disagree between the sides because of it.
        if (p["kind"] == Info(ProblemKind::IndexMismatch).name && p["sound"] == "") {
            ASSERT_TRUE(p["caused_by"].is_number()) << p.dump();
            EXPECT_EQ(doc["problems"][p["caused_by"].get<std::size_t>()]["kind"], Info(ProblemKind::StringSpace).name);
        }
    }
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0]["line"], static_cast<int>(firstLost) + 2);
    EXPECT_TRUE(full[0]["caused_by"].is_null());
    std::string count = std::to_string(lost);
    // Puts the comma before the last three digits, as the program prints it: 5048 becomes 5,048.
    count.insert(count.size() - 3, ",");
    const std::string says = "string space (4 MiB for all distinct names) is full: " + count +
                             " names did not fit and became \"\", from the sound \"" + name(static_cast<int>(firstLost)) + "\" on";
    EXPECT_NE(full[0]["message"].get<std::string>().find(says), std::string::npos) << full[0]["message"] << "\n" << says;
    const json& server = doc["console"]["server"];
    ASSERT_EQ(server.size(), 1u) << server.dump().substr(0, 500);
    // The repeat count has to equal the number of empty names in the table, so collapsing the
    // lines loses no information.
    EXPECT_EQ(server[0], "Out of keyvalue string space (repeated " + count + " times)");
}

// The problems come last, or alone; the exit status is the same.
TEST(HxhostCheckFailures, ProblemsComeLastOrAlone) {
    const std::string game = hxtest::ScratchDir("hxhost_check_problems_only");
    Tone(game);
    hxtest::WriteFile(game + "/scripts/sounds.txt",
                      "\"sounds\" { \"attenuations\" { } \"SoundDefs\" { \"a\" { \"clip\" \"gone.wav\" } } }\n");
    const auto all = hxtest::RunHxhost({"check", "--game", game});
    const auto only = hxtest::RunHxhost({"check", "--game", game, "--problems-only"});
    // This variable has the name of the json type. json::parse below still finds the type, because
    // a name before :: is looked up among types and namespaces only.
    const auto json = hxtest::RunHxhost({"check", "--game", game, "--problems-only", "--json"});
    for (const auto* r : {&all, &only, &json}) EXPECT_EQ(r->exitCode, 1) << r->err;
    // The newline in front ties the match to the start of a line, and the position is reused below
    // to cut out the tail.
    const std::size_t problems = all.out.find("\nproblems: 1 errors, 0 warnings\n");
    ASSERT_NE(problems, std::string::npos) << all.out;
    EXPECT_LT(all.out.find("console while the client loaded"), problems);
    EXPECT_EQ(only.out.find("sound table"), std::string::npos) << only.out;
    EXPECT_EQ(only.out.find("console while"), std::string::npos) << only.out;
    // From the problems heading to the end, both reports must be the same text; --problems-only
    // drops what comes before and rewords nothing.
    EXPECT_EQ(only.out.substr(only.out.find("\nproblems: ")), all.out.substr(problems)) << only.out;
    const auto doc = json::parse(json.out);
    EXPECT_FALSE(doc.contains("sounds"));
    EXPECT_FALSE(doc.contains("console"));
    ASSERT_EQ(doc["problems"].size(), 1u);
    EXPECT_EQ(doc["problems"][0]["kind"], Info(ProblemKind::ClipMissing).name);
}

}  // namespace

namespace {

// The document of check's problems has a row for every kind, with its severity.
TEST(HxhostCheckFailures, EveryProblemKindIsDocumented) {
    // A file that cannot be opened gives an empty string, so the assertion below covers a missing
    // document as well as an empty one. The extra parentheses keep the declaration of doc from
    // being read as a function.
    std::ifstream in(hxtest::SourceDir() + "/docs/check-problems.md", std::ios::binary);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(doc.empty());
    for (const hxhost::ProblemKindInfo& kind : hxhost::kProblemKinds) {
        // A row must start with the name in backticks and then the severity, spaced as here;
        // realigning the table's columns with more spaces would fail the search.
        const std::string row = std::string("| `") + kind.name + "` | " + hxhost::SeverityName(kind.severity) + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
}

}  // namespace

namespace {

// One message after another the same is one line with its count; messages
// that only alternate stay as they are.
TEST(HxhostCheckFailures, RepeatedConsoleMessagesAreOneLine) {
    const std::string game = hxtest::ScratchDir("hxhost_check_repeats");
    // The two broken "d" definitions each log an error and then the block path. No message equals
    // the one right before it, so all four lines must stay.
    hxtest::WriteFile(game + "/scripts/sounds.txt",
                      "\"sounds\" { \"attenuations\" { } \"SoundDefs\" { \"a\" { \"clip\" \"x.wav\" } \"b\" { \"clip\" "
                      "\"x.wav\" } \"c\" { \"clip\" \"x.wav\" } \"d\" { \"clip\" } \"d\" { \"clip\" } } }\n");
    const auto r = hxtest::RunHxhost({"check", "--game", game, "--json"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    const json console = json::parse(r.out)["console"];
    const std::string error = "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file scripts/sounds.txt";
    EXPECT_EQ(console["server"], json::array({error, "sounds, SoundDefs, d, ", error, "sounds, SoundDefs, d, "}));
    // Clips that fail one after another: t.wav once, then x.wav three times.
    hxtest::WriteFile(game + "/scripts/sounds.txt", kOneSound);
    hxtest::WriteFile(game + "/scripts/more.txt",
                      "\"more\" { \"SoundDefs\" { \"a\" { \"clip\" \"x.wav\" } \"b\" { \"clip\" \"x.wav\" } \"c\" { "
                      "\"clip\" \"x.wav\" } } }\n");
    // No tone was made in this folder, so t.wav fails as well. Its message differs from the next
    // and stays a line of its own, while the three for x.wav merge into one.
    const auto again = hxtest::RunHxhost({"check", "--game", game, "--script", "scripts/more.txt", "--json"});
    const json client = json::parse(again.out)["console"]["client"];
    EXPECT_EQ(client, json::array({"Failed to load: " + game + "/sound/t.wav",
                                   "Failed to load: " + game + "/sound/x.wav (repeated 3 times)"}));
}

}  // namespace
