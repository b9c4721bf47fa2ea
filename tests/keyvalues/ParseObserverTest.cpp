// The parser's observer: each node and each error with the file it is in, the
// byte offset where the parser stood and the key-path depth; included files
// name themselves, and the including file again after them.
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "keyvalues/ParseState.h"
#include "support/KeyValuesFixture.h"

namespace {

using hx::KeyValues;

struct Told {
    std::string what;  // "node <name>", "error <message>" or "include <path>"
    std::string file;
    int offset;
    int depth;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& t) {
    return out << "{" << t.what << " | " << t.file << " @" << t.offset << " d" << t.depth << "}";
}

class Recorder final : public hx::ParseObserver {
public:
    std::vector<Told> told;
    void NodeRead(const KeyValues& node, const hx::ParsePosition& at) override {
        told.push_back({std::string("node ") + node.KeyName(), at.file, at.offset, at.depth});
    }
    void ErrorReported(const char* message, const hx::ParsePosition& at) override {
        told.push_back({std::string("error ") + message, at.file, at.offset, at.depth});
    }
    void IncludeFailed(const char* path, const hx::ParsePosition& at) override {
        told.push_back({std::string("include ") + path, at.file, at.offset, at.depth});
    }
};

class ParseObserverTest : public hxtest::KeyValuesTest {
protected:
    void SetUp() override {
        KeyValuesTest::SetUp();
        ParseWith(hx::ParseOptions{.observer = &m_recorder});
    }
    Recorder m_recorder;
};

// Where the parser stands just after the first occurrence of needle.
int After(const std::string& text, const std::string& needle) {
    return static_cast<int>(text.find(needle) + needle.size());
}

TEST_F(ParseObserverTest, NodesAndErrorsComeWithOffsetAndDepth) {
    struct Case {
        std::string text;
        std::vector<Told> expected;
    };
    const std::string blocks = "a {\n b 1\n c { d 2 }\n}";
    const std::string open = "root {\n a {\n  b 1\n";
    const std::string closing = "x { k }";
    const std::string top = "top 1";
    const int end = static_cast<int>(open.size());
    const Case cases[] = {
        // Offsets fall just after each name; a block's children are two deeper.
        {blocks,
         {{"node a", "t.txt", After(blocks, "a"), 0}, {"node b", "t.txt", After(blocks, "b"), 2},
          {"node c", "t.txt", After(blocks, "c"), 2}, {"node d", "t.txt", After(blocks, "d"), 4}}},
        // A block left open: the end of data is reported inside each open
        // block, innermost first, at the end of the text.
        {open,
         {{"node root", "t.txt", After(open, "root"), 0}, {"node a", "t.txt", After(open, " a"), 2},
          {"node b", "t.txt", After(open, "b"), 4},
          {"error RecursiveLoadFromBuffer:  got EOF instead of keyname", "t.txt", end, 4},
          {"error RecursiveLoadFromBuffer:  got EOF instead of keyname", "t.txt", end, 2}}},
        {closing,
         {{"node x", "t.txt", After(closing, "x"), 0}, {"node k", "t.txt", After(closing, "k"), 2},
          {"error RecursiveLoadFromBuffer:  got } in key", "t.txt", After(closing, "}"), 2}}},
        {top, {{"node top", "t.txt", After(top, "top"), 0}, {"error LoadFromBuffer: missing {", "t.txt", 5, 0}}},
    };
    for (const Case& c : cases) {
        m_recorder.told.clear();
        Parse(c.text, "t.txt");
        EXPECT_EQ(m_recorder.told, c.expected) << c.text;
    }
}

TEST_F(ParseObserverTest, IncludedFilesNameThemselvesAndFailuresPointAtTheDirective) {
    const std::string dir = UseGameDirectory("kv-observer");
    std::filesystem::create_directories(dir + "/s");
    const std::string main = "m {\n #include \"in.txt\"\n k 1\n #include \"gone.txt\"\n}";
    std::ofstream(dir + "/s/main.txt", std::ios::binary) << main;
    std::ofstream(dir + "/s/in.txt", std::ios::binary) << "i { }";
    auto* root = new KeyValues("root");
    Own(root);
    EXPECT_TRUE(root->LoadFile("s/main.txt", hx::ParseOptions{.observer = &m_recorder}));
    const std::vector<Told> expected = {
        {"node m", "s/main.txt", 1, 0},
        {"node i", "s/in.txt", 1, 2},  // counted on top of the block holding the directive
        {"node k", "s/main.txt", After(main, " k"), 2},
        {"include s/gone.txt", "s/main.txt", After(main, "gone.txt\""), 2},
    };
    EXPECT_EQ(m_recorder.told, expected);
}

}  // namespace

namespace {

// Starts a load of its own when told of the first node of another.
class LoadsWhenTold final : public hx::ParseObserver {
public:
    bool innerLoaded = true;
    void NodeRead(const KeyValues&, const hx::ParsePosition&) override {
        if (m_done) return;
        m_done = true;
        const std::string text = "inner { x }";
        m_inner = new KeyValues("inner");
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        innerLoaded = m_inner->LoadFromBuffer("inner.txt", buffer);
    }
    void ErrorReported(const char*, const hx::ParsePosition&) override {}
    void IncludeFailed(const char*, const hx::ParsePosition&) override {}
    ~LoadsWhenTold() {
        if (m_inner) m_inner->Destroy();
    }

private:
    bool m_done = false;
    KeyValues* m_inner = nullptr;
};

// Each load holds its own parse state: a load run in the middle of another
// leaves the other's file name, key path and result as they were.
TEST_F(ParseObserverTest, ALoadInsideAnotherLeavesItsStateAlone) {
    LoadsWhenTold observer;
    ParseWith(hx::ParseOptions{.observer = &observer});
    bool ok = true;
    Parse("a { b }", "outer.txt", &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(observer.innerLoaded);
    EXPECT_EQ(Printed(),
              "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file inner.txt\ninner, \n"
              "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file outer.txt\na, \n");
}

}  // namespace
