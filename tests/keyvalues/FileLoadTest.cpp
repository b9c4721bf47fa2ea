// Files through the host's file system module: loading, #include and #base
// relative to the including file, include cycles and the nesting bound.
#include <filesystem>
#include <fstream>
#include <string>

#include "keyvalues/IncludeChain.h"
#include "keyvalues/ParseState.h"
#include "support/KeyValuesFixture.h"

namespace {

using hx::KeyValues;

// Loads small key-value files by path from a game directory made for each test, then checks the
// trees, the result flag and the console output. Write puts a file on disk and Load parses it into
// a fresh node. The first top-level key takes over that node and further ones become its siblings,
// so Names walks sideways from the root to list a file's top level. Parse errors are read through
// Printed and failed includes through AltPrints; a failed include does not turn the result false.
// The IncludeChain tests at the end compare paths alone and need no fixture.
class FileLoadTest : public hxtest::KeyValuesTest {
protected:
    void SetUp() override {
        KeyValuesTest::SetUp();
        // The directory carries the test's name, so files written by one test cannot satisfy an
        // include in another.
        m_dir = UseGameDirectory("kv-files-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void Write(const std::string& path, const std::string& text) {
        std::string full = m_dir + "/" + path;
        // A "/" is always found, since full joins the directory and the path with one; for
        // "lf.txt" the parent is the game directory itself.
        std::string parent = full.substr(0, full.rfind('/'));
        std::filesystem::create_directories(parent);
        // Binary mode keeps "\r\n", 0 bytes and byte-order marks exactly as given. The temporary
        // stream closes at the end of the statement, so the file is complete before a load reads
        // it.
        std::ofstream(full, std::ios::binary) << text;
    }
    // In a load of its own, or in state when one is given.
    KeyValues* Load(const char* path, bool* ok, hx::ParseState* state = nullptr) {
        auto* root = new KeyValues("root");
        // The fixture gets the node before the load runs, so callers never destroy it, even after
        // a failed load.
        Own(root);
        *ok = state ? root->LoadFile(path, *state) : root->LoadFile(path);
        return root;
    }
    static std::vector<std::string> Names(KeyValues* first) {
        std::vector<std::string> names;
        // A null first node gives an empty list; duplicates are kept, in sibling order.
        for (KeyValues* k = first; k; k = k->NextSibling()) names.push_back(k->KeyName());
        return names;
    }
    std::string m_dir;
};

// A missing file fails silently and leaves the node's name alone, while a file of zero bytes loads
// successfully and leaves the node just as untouched. Only the result tells the two apart.
TEST_F(FileLoadTest, MissingEmptyAndZeroByteFiles) {
    bool ok = true;
    KeyValues* missing = Load("scripts/absent.txt", &ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(missing->KeyName(), "root");
    EXPECT_EQ(Host().AllPrints(), "");

    Write("scripts/empty.txt", "");
    KeyValues* empty = Load("scripts/empty.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(empty->KeyName(), "root");
    EXPECT_EQ(empty->FirstChild(), nullptr);

    // The explicit length of 20 carries the bytes after the 0 into the file: 9 before it, the 0
    // itself, 10 after. The text ends at the 0 byte, so the unclosed block b causes no error and
    // adds no sibling.
    Write("scripts/zero.txt", std::string("a { k 1 }\0b { broken", 20));
    KeyValues* zero = Load("scripts/zero.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(zero->ReadInt("k", 0), 1);
    EXPECT_EQ(zero->NextSibling(), nullptr);
}

// A leading UTF-8 byte-order mark is skipped, in included files too; one
// anywhere else, and a UTF-16 file, stay text.
TEST_F(FileLoadTest, ALeadingUtf8ByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    Write("scripts/bom.txt", bom + "sounds { k 1 }\n#include \"inc.txt\"\n");
    Write("scripts/inc.txt", bom + "more { j 2 }\n");
    bool ok = false;
    KeyValues* root = Load("scripts/bom.txt", &ok);
    EXPECT_TRUE(ok) << Host().AllPrints();
    EXPECT_STREQ(root->KeyName(), "sounds");
    EXPECT_EQ(root->ReadInt("k", 0), 1);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"sounds", "more"}));
    EXPECT_EQ(Host().AllPrints(), "");

    // Inside a block the three bytes are an ordinary bare token and become the value of k.
    Write("scripts/inner.txt", "sounds { k " + bom + " }\n");
    KeyValues* inner = Load("scripts/inner.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(inner->ReadString("k", ""), bom.c_str());

    // These ten bytes are "s {}" in UTF-16 behind its own mark. Read as bytes, the text ends at
    // the first 0, which leaves a name without a block, and that is an error.
    Write("scripts/utf16.txt", std::string("\xFF\xFEs\0 \0{\0}\0", 10));
    Load("scripts/utf16.txt", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(FileLoadTest, CrLfFilesParseLikeLfFiles) {
    std::string text = "s\n{\n\t\"attn\" \"0.8\" // c\n\tclips { wave a.wav wave b.wav }\n}\n";
    std::string crlf;
    // Both branches build a std::string because the conditional needs one common type.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Write("lf.txt", text);
    Write("crlf.txt", crlf);
    bool ok1 = false, ok2 = false;
    KeyValues* lf = Load("lf.txt", &ok1);
    KeyValues* cr = Load("crlf.txt", &ok2);
    EXPECT_TRUE(ok1 && ok2);
    EXPECT_EQ(cr->ReadFloat("attn", 0), 0.8f);
    EXPECT_EQ(Names(cr->LookupKey("clips")->FirstChild()), (std::vector<std::string>{"wave", "wave"}));
    // A null key reads the node's own value, here that of the second "wave"; repeated names stay
    // separate nodes.
    EXPECT_STREQ(cr->LookupKey("clips")->FirstChild()->NextSibling()->ReadString(nullptr, ""), "b.wav");
    EXPECT_EQ(Names(lf->FirstChild()), Names(cr->FirstChild()));
    // Two loads of one file: independent trees sharing their name symbols.
    KeyValues* again = Load("lf.txt", &ok1);
    EXPECT_NE(again->FirstChild(), lf->FirstChild());
    EXPECT_EQ(again->FirstChild()->ExactNameSymbol(), lf->FirstChild()->ExactNameSymbol());
}

TEST_F(FileLoadTest, IncludesFollowTheIncludingFilesKeysAndResolveRelatively) {
    // The directive comes first in the file, yet m1 and m2 end up behind first and second: at the
    // top level, included keys are appended after the including file's own.
    Write("scripts/a.txt", "#include \"more.txt\"\nfirst { k 1 }\nsecond { k 2 }\n");
    Write("scripts/more.txt", "m1 { y 2 } m2 { }");
    // Inside a block the included keys stand where the directive stands, between own and after.
    // The path is taken from the directory of block.txt, so it names scripts/sub/inner.txt.
    Write("scripts/block.txt", "outer { own 1 #include \"sub/inner.txt\" after 2 }");
    Write("scripts/sub/inner.txt", "i1 { z 3 } i2 { }");
    bool ok = false;
    KeyValues* a = Load("scripts/a.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"first", "second", "m1", "m2"}));
    EXPECT_EQ(a->NextSibling()->NextSibling()->ReadInt("y", 0), 2);

    KeyValues* outer = Load("scripts/block.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(outer->FirstChild()), (std::vector<std::string>{"own", "i1", "i2", "after"}));
    EXPECT_EQ(outer->ReadInt("i1/z", 0), 3);
    EXPECT_EQ(Host().AllPrints(), "");
}

TEST_F(FileLoadTest, BasesAddOnlyMissingKeysOfTheirFirstBlock) {
    // Only the first block of a base is used and its name does not matter: d fills in for B and
    // for T, and "ignored" is dropped.
    Write("scripts/defaults.txt", "d { vol 1 pitch 100 Attn 2 extra { e 1 keep 1 } } ignored { x 1 }");
    Write("scripts/b.txt", "B { vol 0.5 attn 3 extra { keep 5 } #base \"defaults.txt\" }");
    Write("scripts/top.txt", "#base defaults.txt\nT { vol 7 }\nU { }");
    bool ok = false;
    KeyValues* b = Load("scripts/b.txt", &ok);
    EXPECT_TRUE(ok);
    // Own keys keep their places and the missing ones follow. Merging compares names with case, so
    // "Attn" is added although "attn" exists.
    EXPECT_EQ(Names(b->FirstChild()), (std::vector<std::string>{"vol", "attn", "extra", "pitch", "Attn"}));
    EXPECT_EQ(b->ReadFloat("vol", 0), 0.5f);
    // Blocks present on both sides are merged key by key: extra keeps its own 5 for keep and gains
    // only e.
    EXPECT_EQ(b->ReadInt("extra/keep", 0), 5);
    EXPECT_EQ(b->ReadInt("extra/e", 0), 1);
    EXPECT_EQ(b->LookupKey("ignored"), nullptr);

    KeyValues* top = Load("scripts/top.txt", &ok);
    EXPECT_TRUE(ok);
    // No key of the base joins the top level. T keeps its vol of 7 and takes pitch 100 from the
    // base.
    EXPECT_EQ(Names(top), (std::vector<std::string>{"T", "U"}));
    EXPECT_EQ(top->ReadInt("vol", 0), 7);
    EXPECT_EQ(top->ReadInt("pitch", 0), 100);
    EXPECT_EQ(top->NextSibling()->FirstChild(), nullptr);  // bases only add below the first key
}

TEST_F(FileLoadTest, AnIncludedFileWithAnErrorContributesNothing) {
    Write("scripts/main.txt", "#include \"bad.txt\"\n#include \"absent.txt\"\nmain { k 1 }");
    // The first block is well formed, but the file is taken whole or not at all, so good is
    // dropped together with bad.
    Write("scripts/bad.txt", "good { a 1 } bad { b }");
    bool ok = false;
    KeyValues* root = Load("scripts/main.txt", &ok);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"main"}));
    EXPECT_EQ(Printed(),
              "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file scripts/bad.txt\nbad, \n");
    // The broken file and the absent one give the same message, in directive order; only the
    // broken one also prints a parse error.
    EXPECT_EQ(AltPrints(),
              (std::vector<std::string>{
                  "KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file scripts/bad.txt\n",
                  "KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file scripts/absent.txt\n"}));
    // The nested parse cleared the error record, so the including file counts as clean.
    EXPECT_TRUE(ok);
}

TEST_F(FileLoadTest, NestedParsesResetTheErrorContext) {
    // The include succeeds two blocks deep; the error comes later, when z meets "}" in place of a
    // value.
    Write("scripts/ctx.txt", "x { y { #include \"ok.txt\" } z }");
    Write("scripts/ok.txt", "fine { }");
    bool ok = true;
    Load("scripts/ctx.txt", &ok);
    // An error after the directive names no file and no path.
    EXPECT_EQ(Printed(), "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file \n\n");
    // This error is reported after the nested parse, so nothing clears it before the result is
    // taken.
    EXPECT_FALSE(ok);
}

TEST_F(FileLoadTest, AFileThatIncludesItselfIsRefused) {
    // Both directives name the file being read, the second through "./". Each is refused with a
    // message and the rest of the file still loads, so self ends up with k alone.
    Write("scripts/self.txt", "#include \"self.txt\"\nself { k 1 #base \"./self.txt\" }");
    Write("scripts/ping.txt", "ping { #include \"pong.txt\" }");
    // The cycle closes one file further on: ping.txt is still being read when pong.txt asks for it
    // by a longer path. Pong's own block is kept, since only the repeated file is refused.
    Write("scripts/pong.txt", "pong { back 1 } #include \"../scripts/ping.txt\"");
    bool ok = false;
    // One state serves both loads: the first leaves no file in its chain.
    hx::ParseState state;
    KeyValues* self = Load("scripts/self.txt", &ok, &state);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(self), (std::vector<std::string>{"self"}));
    EXPECT_EQ(Names(self->FirstChild()), (std::vector<std::string>{"k"}));
    EXPECT_EQ(AltPrints(),
              (std::vector<std::string>{
                  "KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file scripts/self.txt\n",
                  "KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file scripts/./self.txt\n"}));

    // The first load's messages must go, or they would be counted with those of the second.
    Host().ClearPrints();
    KeyValues* ping = Load("scripts/ping.txt", &ok, &state);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(ping->FirstChild()), (std::vector<std::string>{"pong"}));
    EXPECT_EQ(ping->ReadInt("pong/back", 0), 1);
    EXPECT_EQ(AltPrints(), (std::vector<std::string>{"KeyValues::ParseIncludedKeys: Couldn't load "
                                                     "included keyvalue file scripts/../scripts/ping.txt\n"}));
    // The key path is unwound to its start even though includes were refused on the way.
    EXPECT_EQ(state.m_Errors.m_Depth, 0);
}

TEST_F(FileLoadTest, NestingStopsAt32Files) {
    // Forty files exist, so f32.txt is refused by the bound and not because it is absent. f0 to
    // f31 are the 32 files that may be open together, and each gives one key, k0 to k31.
    for (int i = 0; i < 40; ++i)
        Write("chain/f" + std::to_string(i) + ".txt",
              "#include \"f" + std::to_string(i + 1) + ".txt\"\nk" + std::to_string(i) + " { }");
    bool ok = false;
    KeyValues* root = Load("chain/f0.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(root).size(), 32u);
    EXPECT_EQ(AltPrints(), (std::vector<std::string>{"KeyValues::ParseIncludedKeys: Couldn't load "
                                                     "included keyvalue file chain/f32.txt\n"}));
    // Afterwards the chain is empty again: the deepest file loads on its own.
    KeyValues* alone = Load("chain/f39.txt", &ok);
    // f39.txt includes f40.txt, which was never written; that is only a failed include, so the
    // load still succeeds.
    EXPECT_TRUE(ok);
    EXPECT_STREQ(alone->KeyName(), "k39");
}

TEST_F(FileLoadTest, OneLoadReadsAtMost1024IncludedFiles) {
    Write("many/leaf.txt", "leaf { }");
    std::string text;
    // Each leaf is finished before the next begins, so neither the nesting bound nor the cycle
    // check applies. Of 1100 directives 1024 are read and 1100 - 1024 = 76 are refused, each with
    // a message.
    for (int i = 0; i < 1100; ++i) text += "#include \"leaf.txt\"\n";
    Write("many/main.txt", text + "main { }");
    bool ok = false;
    KeyValues* root = Load("many/main.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Names(root).size(), 1u + 1024u);
    EXPECT_EQ(AltPrints().size(), 76u);
    // The next load has its own share.
    Host().ClearPrints();
    // If the count were carried over, all 1100 directives would be refused here.
    Load("many/main.txt", &ok);
    EXPECT_EQ(AltPrints().size(), 76u);
}

TEST(IncludeChain, ComparesNormalisedPaths) {
    // Either slash separates, repeated and trailing separators and "." vanish, and ".." removes
    // the segment before it. A ".." with nothing before it stays, and a leading separator counts,
    // so "/a.txt" and "a.txt" differ. Names that merely contain dots, such as "..b" or "...", are
    // plain names. Case is ignored for ASCII letters only: the bytes E9 and C9 do not match.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"scripts/a.txt", "scripts/a.txt", true},
        {"scripts/a.txt", "scripts//a.txt", true},
        {"scripts/a.txt", "scripts\\a.txt", true},
        {"scripts/a.txt", "scripts/./a.txt", true},
        {"scripts/a.txt", "scripts/sub/../a.txt", true},
        {"a.txt", "./a.txt", true},
        {"scripts/a.txt", "Scripts/A.TXT", true},
        {"scripts/a.txt", "scripts/b.txt", false},
        {"scripts/a.txt", "a.txt", false},
        {"/a.txt", "a.txt", false},
        {"../a.txt", "a.txt", false},
        {"scripts/a.txt/", "scripts\\a.txt", true},
        {"\\a.txt", "//A.txt", true},
        {"/", "//", true},
        {"", "/", false},
        {"scripts/ab", "scripts/a", false},
        {"scripts/a", "scripts/a/b", false},
        {"scripts/a", "scripts/a/.", true},
        {"scripts/a", "scripts/a/b/..", true},
        {"a/.hidden", "A/.HIDDEN", true},
        {"a/..b/c", "a/..B/c", true},
        {"a/.../c", "a/c", false},
        {"a/b.", "a/b", false},
        {"a/b", "a/B\xC9", false},
        {"a/\xE9", "a/\xC9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hx::SameFilePath(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(IncludeChain, PathsOfMoreThan256SegmentsMatchOnlyByteForByte) {
    std::string slashes, backslashes;
    for (int i = 0; i < 300; ++i) {
        slashes += "d/";
        backslashes += "d\\";
    }
    EXPECT_TRUE(hx::SameFilePath(slashes.c_str(), slashes.c_str()));
    // With 300 segments the paths are past the bound, so they are not normalised and the kind of
    // slash alone makes them differ.
    EXPECT_FALSE(hx::SameFilePath(slashes.c_str(), backslashes.c_str()));
    // Segments removed by ".." as they come do not count.
    std::string back, shorter;
    // 250 names less 50 taken back by ".." leave 200 segments, within the bound although 300 were
    // written. The match with "D\" shows that separators and case are still normalised.
    for (int i = 0; i < 250; ++i) back += "d/";
    for (int i = 0; i < 50; ++i) back += "../";
    for (int i = 0; i < 200; ++i) shorter += "D\\";
    EXPECT_TRUE(hx::SameFilePath(back.c_str(), shorter.c_str()));
}

}  // namespace
