// Text to trees: keys, blocks, value types, and the error messages with
// their key paths.
#include <cmath>
#include <cstring>

#include "keyvalues/ParseState.h"
#include "support/KeyValuesFixture.h"

namespace {

using hx::KeyValues;

// Parses text held in memory and checks the tree, the value types and the exact console output.
// Parse builds a tree from the text under a file name used for messages and for resolving
// includes, and Errors wraps it to return just the error text. Some tests pass one ParseState
// through several loads to show that each load leaves its error record empty. Console prints pile
// up until cleared, and options set with ParseWith stay in force until set again, so tests that
// depend on either reset it themselves.
class ParserTest : public hxtest::KeyValuesTest {
protected:
    // The parse error messages printed, as one text.
    std::string Errors(const std::string& text, bool* ok = nullptr, hx::ParseState* state = nullptr) {
        // Clearing first makes the returned text that of this parse alone. The tree is not
        // returned, so a test that needs both parses again.
        Host().ClearPrints();
        Parse(text, "scripts/test.txt", ok, false, state);
        return Printed();
    }
};

// The node passed in starts out as "root" and is renamed by the first key. The key's contents
// therefore hang directly below it, with no extra level.
TEST_F(ParserTest, TheFirstTopLevelKeyTakesOverTheNode) {
    bool ok = false;
    KeyValues* root = Parse("sounds { a 1 }", "x.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(root->KeyName(), "sounds");
    KeyValues* a = root->FirstChild();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->KeyName(), "a");
    EXPECT_EQ(a->ValueType(), hx::ValueInt);
    // A null key reads the node's own value instead of looking up a child.
    EXPECT_EQ(a->ReadInt(nullptr, 0), 1);
    EXPECT_EQ(a->NextSibling(), nullptr);
    EXPECT_EQ(root->NextSibling(), nullptr);
    EXPECT_EQ(Printed(), "");
}

TEST_F(ParserTest, FurtherTopLevelKeysBecomeSiblingsInTextOrder) {
    bool ok = false;
    // The names are bare, quoted and run together with their braces: a brace ends a bare token, so
    // "three{}" is a name and an empty block.
    KeyValues* root = Parse("one { a 1 }\n\"two\" { b { c 2 } }\nthree{}", "x.txt", &ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> names;
    for (KeyValues* k = root; k; k = k->NextSibling()) names.push_back(k->KeyName());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(root->NextSibling()->ReadInt("b/c", 0), 2);
    // An empty text leaves the node as it was.
    KeyValues* empty = Parse("  // nothing\n", "e.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(empty->KeyName(), "root");
    EXPECT_EQ(empty->FirstChild(), nullptr);
}

TEST_F(ParserTest, KeysTakeOneValueWithAnOptionalEquals) {
    // A bare "=" between key and value is skipped, while a quoted one is the value itself, as for
    // q. Repeated keys stay separate nodes.
    KeyValues* root = Parse(R"(b { a = 2 a 2 q "=" "key with space" "v v" Wave 1 WAVE 2 nested { x 1 } after 3 })");
    std::vector<std::string> names;
    for (KeyValues* k = root->FirstChild(); k; k = k->NextSibling()) names.push_back(k->KeyName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "q", "key with space", "Wave", "WAVE", "nested", "after"}));
    EXPECT_EQ(root->FirstChild()->ReadInt(nullptr, 0), 2);
    EXPECT_EQ(root->FirstChild()->NextSibling()->ReadInt(nullptr, 0), 2);
    EXPECT_STREQ(root->ReadString("q", ""), "=");
    EXPECT_STREQ(root->ReadString("KEY WITH SPACE", ""), "v v");
    // Lookup ignores case and takes the first match, so "wave" finds Wave with 1 and not WAVE with
    // 2, though both nodes keep their spelling.
    EXPECT_EQ(root->ReadInt("wave", 0), 1);
    EXPECT_EQ(root->ReadInt("nested/x", 0), 1);
    EXPECT_EQ(root->ReadInt("after", 0), 3);
}

TEST_F(ParserTest, ValueTypesFollowStrtolAndStrtod) {
    // A number must use up the whole token: "12abc" and "12 " with a trailing space are strings,
    // while leading space is accepted. Whole numbers outside the 32-bit range become strings, not
    // floats, as 2147483648 shows. An 18-character token beginning with lower-case "0x" is a
    // 64-bit value; other hexadecimal forms, also with "0X", are floats. Overflow and underflow
    // still give floats, infinity and 0.
    struct Case {
        const char* token;
        hx::KeyValueType type;
        double number;  // integer, float or 64-bit value
    } cases[] = {
        {"12", hx::ValueInt, 12},
        {"\"12\"", hx::ValueInt, 12},
        {"-7", hx::ValueInt, -7},
        {"-2147483648", hx::ValueInt, -2147483648.0},
        {"2147483647", hx::ValueInt, 2147483647},
        {"\"+5\"", hx::ValueInt, 5},
        {"\" 12\"", hx::ValueInt, 12},
        {"007", hx::ValueInt, 7},
        {"1.5", hx::ValueFloat, 1.5},
        {"1.", hx::ValueFloat, 1},
        {".5", hx::ValueFloat, 0.5},
        {"-.25", hx::ValueFloat, -0.25},
        {"1e3", hx::ValueFloat, 1000},
        {"1E-2", hx::ValueFloat, 0.01f},
        {"0.1", hx::ValueFloat, 0.1f},
        {"\" 2.5\"", hx::ValueFloat, 2.5},
        {"inf", hx::ValueFloat, INFINITY},
        {"-Infinity", hx::ValueFloat, -INFINITY},
        {"1e999", hx::ValueFloat, INFINITY},
        {"1e-999", hx::ValueFloat, 0},
        {"0x1A", hx::ValueFloat, 26},
        {"0x1p3", hx::ValueFloat, 8},
        {"0x00000000000000FF", hx::ValueUInt64, 255},
        {"0xffffffffffffffff", hx::ValueUInt64, 18446744073709551615.0},
        {"0X00000000000000FF", hx::ValueFloat, 255},
        {"2147483648", hx::ValueString, 0},
        {"-2147483649", hx::ValueString, 0},
        {"12abc", hx::ValueString, 0},
        {"1e", hx::ValueString, 0},
        {"1.5.3", hx::ValueString, 0},
        {"-", hx::ValueString, 0},
        {".", hx::ValueString, 0},
        {"12-3", hx::ValueString, 0},
        {"abc", hx::ValueString, 0},
        {"\"\"", hx::ValueString, 0},
        {"\"12 \"", hx::ValueString, 0},
    };
    for (const Case& c : cases) {
        KeyValues* root = Parse(std::string("b { v ") + c.token + " }");
        KeyValues* v = root->FirstChild();
        ASSERT_NE(v, nullptr) << c.token;
        EXPECT_EQ(v->ValueType(), c.type) << c.token;
        // Each type is read back through a matching accessor, and 64-bit values through ReadFloat,
        // with both sides rounded to float. For strings only the type is checked here, and their
        // number is unused.
        switch (c.type) {
            case hx::ValueInt:
                EXPECT_EQ(v->ReadInt(nullptr, -1), static_cast<int>(c.number)) << c.token;
                break;
            case hx::ValueFloat:
                EXPECT_EQ(v->ReadFloat(nullptr, -1), static_cast<float>(c.number)) << c.token;
                break;
            case hx::ValueUInt64:
                EXPECT_EQ(v->ReadFloat(nullptr, -1), static_cast<float>(c.number)) << c.token;
                break;
            default:
                break;
        }
    }
    // NaN stands outside the table because it does not compare equal even to itself.
    KeyValues* nan = Parse("b { v NaN }")->FirstChild();
    EXPECT_EQ(nan->ValueType(), hx::ValueFloat);
    EXPECT_TRUE(std::isnan(nan->ReadFloat(nullptr, 0)));
    EXPECT_STREQ(Parse("b { v 12abc }")->ReadString("v", ""), "12abc");
    // An empty value is stored as a value, so the fallback "fb" is not used; it is for keys that
    // are not found.
    EXPECT_STREQ(Parse("b { v \"\" }")->ReadString("v", "fb"), "");
    // The hexadecimal digits of an 18-character "0x" value are not checked.
    EXPECT_STREQ(Parse("b { v 0x000000000000001g }")->ReadString("v", ""), "71");  // 16 + 'g' - '0'
}

TEST_F(ParserTest, ErrorsNameTheFileAndTheKeyPath) {
    bool ok = true;
    // b meets "}" where its value was due, which reports inside root and a and ends a's block. The
    // root block then runs into the end of the text. By then a is closed, and its leftover entry
    // prints as (*a*), while open blocks print bare.
    EXPECT_EQ(Errors("root { a { b }", &ok),
              "KeyValues Error: RecursiveLoadFromBuffer:  got } in key in file scripts/test.txt\n"
              "root, a, \n"
              "KeyValues Error: RecursiveLoadFromBuffer:  got EOF instead of keyname in file "
              "scripts/test.txt\n"
              "root, (*a*), \n");
    EXPECT_FALSE(ok);

    // A key with nothing after it is a "NULL key", while the end of the text where a key could
    // start is "EOF instead of keyname". Outside any block the path is an empty line. A directive
    // with no path or an empty one is a parse error, unlike one whose file cannot be loaded.
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"top x", "KeyValues Error: LoadFromBuffer: missing { in file scripts/test.txt\n\n"},
        {"top { k", "KeyValues Error: RecursiveLoadFromBuffer:  got NULL key in file scripts/test.txt\n"
                    "top, \n"},
        {"top { k = ", "KeyValues Error: RecursiveLoadFromBuffer:  got NULL key in file scripts/test.txt\n"
                       "top, \n"},
        // The block ends at the empty name; "1" then starts a top-level key.
        {"top { \"\" 1 }", "KeyValues Error: RecursiveLoadFromBuffer:  got empty keyname in file "
                           "scripts/test.txt\ntop, \n"
                           "KeyValues Error: LoadFromBuffer: missing { in file scripts/test.txt\n"
                           "(*top*), \n"},
        {"top { a { b 1 } c ",
         "KeyValues Error: RecursiveLoadFromBuffer:  got NULL key in file scripts/test.txt\n"
         "top, c, (*a*), \n"},
        {"top { a { b 1 ",
         "KeyValues Error: RecursiveLoadFromBuffer:  got EOF instead of keyname in file scripts/test.txt\n"
         "top, a, \n"
         "KeyValues Error: RecursiveLoadFromBuffer:  got EOF instead of keyname in file scripts/test.txt\n"
         "top, (*a*), \n"},
        {"#include", "KeyValues Error: #include is NULL  in file scripts/test.txt\n\n"},
        {"top { #base \"\" }", "KeyValues Error: #base is NULL  in file scripts/test.txt\ntop, \n"},
    };
    // One state serves the loads in turn: after each the record is clear.
    hx::ParseState state;
    for (const Case& c : cases) {
        // Set to true each time, so that a false afterwards can only come from this load.
        ok = true;
        EXPECT_EQ(Errors(c.text, &ok, &state), c.printed) << c.text;
        EXPECT_FALSE(ok) << c.text;
        // A name or depth left behind would show up in the path printed for the next case.
        EXPECT_STREQ(state.m_Errors.m_FileName, "") << c.text;
        EXPECT_EQ(state.m_Errors.m_Depth, 0) << c.text;
        EXPECT_EQ(state.m_Errors.m_MaxIndex, 0) << c.text;
        EXPECT_FALSE(state.m_Errors.m_Reported) << c.text;
    }
}

// A deep path prints the whole text, in prints no host buffer of a few
// hundred bytes would cut: short names several to a print, a long one alone.
TEST_F(ParserTest, ErrorPathsOfManyOrLongNamesPrintWhole) {
    // The long name is the tenth of twenty, so short names have to be printed both before and
    // after it.
    const std::string longName(300, 'n');
    std::string text, path;
    for (int i = 0; i < 20; ++i) {
        const std::string name = i == 9 ? longName : "k" + std::to_string(i);
        text += name + " { ";
        path += name + ", ";
    }
    // x has no value and so triggers the error. Its own entry is the highest and is not printed,
    // which is why the expected path ends with k19.
    Errors(text + "x");
    // The first error: its message, then its path up to the line's end.
    const auto& prints = hxsim::HostSimulator::Get().Prints();
    ASSERT_GT(prints.size(), 2u);
    EXPECT_EQ(prints[0], "KeyValues Error: RecursiveLoadFromBuffer:  got NULL key in file scripts/test.txt\n");
    std::string printedPath;
    std::size_t i = 1;
    // The path ends at a print holding nothing but the line break. Since i starts at 1, behind the
    // message, i - 1 is the number of path prints.
    for (; i < prints.size() && prints[i] != "\n"; ++i) {
        if (prints[i].find(longName) != std::string::npos) EXPECT_EQ(prints[i], longName + ", ");
        else EXPECT_LE(prints[i].size(), 256u + 8 * 2) << prints[i];
        printedPath += prints[i];
    }
    EXPECT_EQ(printedPath, path);
    // 9 short names, the long one alone, 10 short names: five prints.
    EXPECT_EQ(i - 1, 5u);
}

// A names-only parse builds the same keys and blocks and prints the same
// errors; only the values are left out.
TEST_F(ParserTest, ANamesOnlyParseKeepsKeysBlocksAndErrors) {
    // The texts cover a clean parse, a block left open, an error the parse recovers from, and a
    // value too long for a bare token. The last shows that values are still read and checked even
    // when they are not stored.
    const std::string texts[] = {
        "top { a 1 b \"text\" c { d 2.5 e = 0x00000000000000FF } f \"\" }\nnext { g 4 }",
        "root { a { b }",
        "top { a { b } c 3 }\nnext { d 4 }",
        "s { k " + std::string(33000, 'v') + " }",
    };
    // Writes one line per node, indented by depth and with " {" when it has children, so two trees
    // can be compared as text without their values. An empty block looks the same as a plain key.
    auto shape = [](KeyValues* root) {
        std::string out;
        // The lambda receives itself as self, since it cannot refer to its own name inside its
        // body.
        auto walk = [&out](auto& self, KeyValues* node, int depth) -> void {
            for (; node; node = node->NextSibling()) {
                out += std::string(static_cast<std::size_t>(depth), ' ') + node->KeyName() +
                       (node->FirstChild() ? " {" : "") + "\n";
                self(self, node->FirstChild(), depth + 1);
            }
        };
        walk(walk, root, 0);
        return out;
    };
    for (const std::string& text : texts) {
        bool fullOk = false, namesOk = false;
        std::string fullErrors = Errors(text, &fullOk);
        // Errors discards its tree, so the text is parsed a second time for the shape.
        std::string fullShape = shape(Parse(text, "scripts/test.txt", nullptr));
        std::string namesErrors, namesShape;
        {
            // This stays in force for later parses and must be undone before the next text, or its
            // full parse would run names-only as well.
            ParseWith(hx::ParseOptions{.namesOnly = true});
            namesErrors = Errors(text, &namesOk);
            KeyValues* root = Parse(text, "scripts/test.txt", nullptr);
            namesShape = shape(root);
            // Looks at the keys directly below each top-level key. Blocks among them hold no value
            // in a full parse either.
            for (KeyValues* top = root; top; top = top->NextSibling())
                for (KeyValues* key = top->FirstChild(); key; key = key->NextSibling())
                    EXPECT_EQ(key->ValueType(), hx::ValueNone) << key->KeyName();
            ParseWith(hx::ParseOptions{});
        }
        EXPECT_EQ(namesErrors, fullErrors) << text.substr(0, 40);
        EXPECT_EQ(namesOk, fullOk) << text.substr(0, 40);
        EXPECT_EQ(namesShape, fullShape) << text.substr(0, 40);
    }
    // Without the option values are stored again.
    EXPECT_EQ(Parse("b { v 7 }")->ReadInt("v", 0), 7);
}

TEST_F(ParserTest, ParsingGoesOnAfterAnError) {
    bool ok = true;
    // The result is false for the load as a whole, yet everything read before and after the error
    // stays in the tree.
    KeyValues* root = Parse("top { a { b } c 3 }\nnext { d 4 }", "t.txt", &ok);
    EXPECT_FALSE(ok);
    // a's block ended at the "}" where b's value was due; c belongs to top.
    EXPECT_EQ(root->ReadInt("c", 0), 3);
    // b was created before its value was found missing, so it exists without one.
    EXPECT_EQ(root->LookupKey("a/b")->ValueType(), hx::ValueNone);
    ASSERT_NE(root->NextSibling(), nullptr);
    EXPECT_EQ(root->NextSibling()->ReadInt("d", 0), 4);
}

TEST_F(ParserTest, BlocksNestToTheLimitAndTheNextLevelOverflows) {
    // The limit is pinned here because the nesting below is built from the same constant and would
    // follow any change to it.
    EXPECT_EQ(hx::kMaxBlockDepth, 51);
    // Opens k0, k1 and so on, puts one leaf in the innermost block and closes them all. A depth of
    // 51 gives blocks k0 to k50 and must pass; one more must fail.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "k" + std::to_string(i) + " { ";
        text += "leaf 1 ";
        for (int i = 0; i < depth; ++i) text += "} ";
        return text;
    };
    bool ok = false;
    hx::ParseState state;
    EXPECT_EQ(Errors(nested(hx::kMaxBlockDepth), &ok, &state), "");
    EXPECT_TRUE(ok);
    std::string printed = Errors(nested(hx::kMaxBlockDepth + 1), &ok, &state);
    EXPECT_FALSE(ok);
    // Searching backwards from position 0 matches only at the very start, so this tests for a
    // prefix and leaves the rest of the output open.
    EXPECT_EQ(printed.rfind("KeyValues Error: RecursiveLoadFromBuffer:  recursion overflow in file "
                            "scripts/test.txt\nk0, k1, ", 0),
              0u)
        << printed;
    // Leaving the blocks early must still unwind the key path completely.
    EXPECT_EQ(state.m_Errors.m_Depth, 0);
    // Deep input does not take the parser's stack with it.
    Errors(std::string(20000, '{'), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ParserTest, BareTokenOverflowReportsTheKeyPath) {
    bool ok = true;
    // This is the only error printed: after the overlong token the parser still finds the closing
    // brace and adds no second complaint.
    std::string printed = Errors("top { k " + std::string(33000, 'v') + " }", &ok);
    // The entry of the key being read is the highest index: not printed.
    EXPECT_EQ(printed, "KeyValues Error:  ReadToken overflow in file scripts/test.txt\ntop, \n");
    EXPECT_FALSE(ok);
}

TEST_F(ParserTest, TopLevelKeysWithoutABraceStayEmpty) {
    bool ok = true;
    // Every top-level key expects "{" as its next token and uses up whatever stands there. first
    // takes "second", so "{" becomes a name, and that key in turn takes "a" in place of its brace.
    KeyValues* root = Parse("first second { a 1 }", "t.txt", &ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(root->KeyName(), "first");
    EXPECT_EQ(root->FirstChild(), nullptr);
    // "second" was taken in place of the brace; the block that follows is a new key.
    ASSERT_NE(root->NextSibling(), nullptr);
    EXPECT_STREQ(root->NextSibling()->KeyName(), "{");
}

TEST_F(ParserTest, IncludedPathsKeepTheIncludingFilesDirectoryWithin511Bytes) {
    const std::string message = "KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file ";
    bool ok = false;
    Host().ClearPrints();
    // The directory runs up to the last separator of either kind and is kept as written, mixed
    // slashes included. #base resolves in the same way as #include.
    Parse("#include \"more.txt\"\na { #base \"sub/b.txt\" }", "scripts\\dir/x\\a.txt", &ok);
    EXPECT_TRUE(ok);  // a file that cannot be loaded is no parse error
    EXPECT_EQ(AltPrints(), (std::vector<std::string>{message + "scripts\\dir/x\\more.txt\n",
                                                     message + "scripts\\dir/x\\sub/b.txt\n"}));
    Host().ClearPrints();
    // A resource name without a separator gives no directory, so the path is used as it stands.
    Parse("#include more.txt", "plain.txt", &ok);
    EXPECT_EQ(AltPrints(), (std::vector<std::string>{message + "more.txt\n"}));

    Host().ClearPrints();
    std::string longDir(600, 'd');
    // All 511 bytes that remain are "d", so the directory is lost and only the bare file name is
    // tried.
    Parse("#include more.txt", (longDir + "/a.txt").c_str(), &ok);
    // The resource name is cut to 511 bytes first: no separator survives.
    EXPECT_EQ(AltPrints(), (std::vector<std::string>{message + "more.txt\n"}));
    Host().ClearPrints();
    std::string dir(500, 'd');
    // The directory and its slash take 501 of the 511 bytes, which leaves room for 10 of the 100
    // "f". The joined path is shortened, not refused.
    Parse("#include " + std::string(100, 'f'), (dir + "/a.txt").c_str(), &ok);
    ASSERT_EQ(AltPrints().size(), 1u);
    EXPECT_EQ(AltPrints()[0], message + dir + "/" + std::string(10, 'f') + "\n");
}

TEST_F(ParserTest, LongPathComponentsAreLookedUp) {
    KeyValues* root = Parse("b { " + std::string(300, 'k') + " 1 }");
    // The lookup ignores case at this length too, and a trailing "/" adds no further component.
    EXPECT_EQ(root->ReadInt((std::string(300, 'K') + "/").c_str(), 0), 1);
    // With true, missing components are created on the way: x below the existing key, then the
    // 400-byte name below x, and that last node is returned.
    EXPECT_EQ(root->LookupKey((std::string(300, 'k') + "/x/" + std::string(400, 'y')).c_str(), true)
                  ->KeyName(),
              std::string(400, 'y'));
}

// Names and values are text: one with a 0 byte inside its quotes is what
// lies before it, found under that name, typed by that text.
TEST_F(ParserTest, QuotedTokensWithAZeroByteAreTheirText) {
    // The length of 24 is needed because the constructor without it would stop at the first 0
    // byte.
    const std::string text("b { \"name\0tail\" \"12\0x\" }", 24);
    // Both escape settings have to agree on where the text of a token ends.
    for (bool escapes : {false, true}) {
        KeyValues* block = Parse(text, "scripts/test.txt", nullptr, escapes);
        KeyValues* key = block->LookupKey("name");
        ASSERT_NE(key, nullptr) << escapes;
        EXPECT_STREQ(key->KeyName(), "name");
        // Typing looks at "12" alone; had the bytes behind the 0 counted, the value would be a
        // string.
        EXPECT_EQ(key->ValueType(), hx::ValueInt) << escapes;
        EXPECT_EQ(key->ReadInt(nullptr, 0), 12);
    }
}

TEST_F(ParserTest, EscapesApplyWhenTheRootAsksForThem) {
    // The parsed text holds a backslash followed by "t", since C++ has already reduced the double
    // backslash. With escapes on, the pair becomes one tab character.
    KeyValues* root = Parse("b { path \"a\\tb\" }", "t.txt", nullptr, true);
    EXPECT_STREQ(root->ReadString("path", ""), "a\tb");
    // Children take the setting over from the root they are parsed under.
    EXPECT_TRUE(root->FirstChild()->UsesEscapes());
    // Escapes are off unless asked for, so the backslash and the "t" stay two characters, as a
    // path written with backslashes needs.
    root = Parse("b { path \"a\\tb\" }");
    EXPECT_STREQ(root->ReadString("path", ""), "a\\tb");
}

}  // namespace
