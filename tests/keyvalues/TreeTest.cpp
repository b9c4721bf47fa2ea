// Trees: lookup by path, typed reads and their conversions, copy, merge,
// destruction; and the bounded formatting the reads use.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "support/KeyValuesFixture.h"

namespace {

using hx::KeyValues;

// Takes KeyValues trees through their life: created by path or appended, read as text or numbers,
// copied, merged and destroyed, then again with allocations made to fail. A node links to its
// first child and next sibling, and a path is followed down one component per level. Reads are not
// passive: reading a number as text changes the stored value to text, so the order of reads in a
// test matters. Roots made by the helper belong to the fixture, while tests that check destruction
// destroy their own and compare the count of live nodes before and after.
class TreeTest : public hxtest::KeyValuesTest {
protected:
    KeyValues* Root() {
        auto* root = new KeyValues("root");
        Own(root);
        return root;
    }
};

TEST_F(TreeTest, LookupKeyFollowsPaths) {
    KeyValues* root = Root();
    EXPECT_EQ(root->LookupKey(nullptr), root);
    EXPECT_EQ(root->LookupKey(""), root);
    EXPECT_EQ(root->LookupKey("a"), nullptr);

    KeyValues* c = root->LookupKey("a/b/c", true);  // every level created
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->KeyName(), "c");
    KeyValues* a = root->FirstChild();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->KeyName(), "a");
    // A trailing slash adds no component, so this is the same node as for a.
    EXPECT_EQ(root->LookupKey("a/"), a);
    EXPECT_EQ(root->LookupKey("A/B"), a->FirstChild());
    EXPECT_EQ(root->LookupKey("a/b/c"), c);
    EXPECT_EQ(root->LookupKey("a/x/c"), nullptr);
    EXPECT_EQ(root->LookupKey("a/b/c/d"), nullptr);

    // A second "a" is not searched: the first one wins.
    KeyValues* secondA = root->AppendChildAfter("a", a);
    secondA->LookupKey("only", true);
    EXPECT_EQ(root->LookupKey("a/only"), nullptr);

    // "/" alone is one component; a created key turns its parent into a block.
    KeyValues* slash = root->LookupKey("/", true);
    ASSERT_NE(slash, nullptr);
    EXPECT_STREQ(slash->KeyName(), "/");
    // Created keys go to the end of the child list, behind both a nodes.
    EXPECT_EQ(root->LastChild(), slash);
    a->SetInt(3);
    a->LookupKey("new", true);
    EXPECT_EQ(a->ValueType(), hx::ValueNone);

    // The forms that accept a missing node.
    EXPECT_EQ(hx::LookupKey(nullptr, "a"), nullptr);
    EXPECT_STREQ(hx::ReadString(nullptr, "a", "fb"), "fb");
    EXPECT_EQ(hx::ReadFloat(nullptr, nullptr, 2.5f), 2.5f);
    EXPECT_EQ(hx::ReadInt(hx::LookupKey(root, "missing"), "x", 9), 9);
    EXPECT_EQ(hx::LookupKey(root, "a/b/c"), c);
}

TEST_F(TreeTest, NamesDifferingInCaseAreTwoNodesAndLookupFindsTheFirst) {
    KeyValues* root = Root();
    KeyValues* wave = root->AppendChildAfter("Wave", nullptr);
    KeyValues* upper = root->AppendChildAfter("WAVE", wave);
    EXPECT_NE(wave, upper);
    EXPECT_STREQ(upper->KeyName(), "WAVE");
    // Two symbols describe a name: this one is the same for spellings that differ only in case,
    // the exact one is not, so Wave and WAVE keep their own text.
    EXPECT_EQ(wave->NameSymbol(), upper->NameSymbol());
    EXPECT_NE(wave->ExactNameSymbol(), upper->ExactNameSymbol());
    EXPECT_EQ(root->LookupKey("wave"), wave);
    upper->Rename("other");
    EXPECT_STREQ(upper->KeyName(), "other");
    EXPECT_EQ(root->LookupKey("OTHER"), upper);
}

TEST_F(TreeTest, ReadStringConvertsNumbersToTextInPlace) {
    KeyValues* root = Root();
    // Floats print with six decimals and 64-bit values as signed, so ~0ull becomes -1. The huge
    // float has 39 digits before the point, the longest text here, which the conversion must hold
    // without cutting. Lambdas without captures convert to plain function pointers, so each row
    // carries its own setter.
    struct Case {
        const char* name;
        void (*set)(KeyValues*);
        const char* text;
    } cases[] = {
        {"int", [](KeyValues* k) { k->SetInt(5); }, "5"},
        {"negative", [](KeyValues* k) { k->SetInt(-17); }, "-17"},
        {"float", [](KeyValues* k) { k->SetFloat(0.8f); }, "0.800000"},
        {"color", [](KeyValues* k) { k->SetColor(1, 2, 3, 255); }, "1 2 3 255"},
        {"u64", [](KeyValues* k) { k->SetUInt64(~0ull); }, "-1"},
        {"vector", [](KeyValues* k) { k->SetVector(1, -2.5f, 3); }, "1.000000 -2.500000 3.000000"},
        {"text", [](KeyValues* k) { k->SetString("hello"); }, "hello"},
        {"huge", [](KeyValues* k) { k->SetFloat(3e38f); },
         "300000000549775575777803994281145270272.000000"},
    };
    for (const Case& c : cases) {
        KeyValues* key = root->LookupKey(c.name, true);
        c.set(key);
        EXPECT_STREQ(root->ReadString(c.name, "fallback"), c.text) << c.name;
        EXPECT_EQ(key->ValueType(), hx::ValueString) << c.name;
        EXPECT_STREQ(key->ReadString(nullptr, ""), c.text) << c.name;  // later reads see the text
    }
    EXPECT_EQ(root->ReadInt("int", 0), 5);     // now through atoi
    EXPECT_EQ(root->ReadFloat("int", 0), 5.0f);  // and atof
    // Read through its new text, -1; the same value read before any conversion to text gives 0, as
    // the test of each type shows.
    EXPECT_EQ(root->ReadInt("u64", 7), -1);
}

// Short texts and 64-bit values are kept inside the node; whatever their
// size, and whichever value came before, they read back the same.
TEST_F(TreeTest, ValuesOfEverySizeReplaceEachOtherAndReadBack) {
    KeyValues* key = Root()->LookupKey("k", true);
    // The lengths 11 and 12 take 12 and 13 bytes with the terminator, and long and short texts
    // alternate, so the value moves between the node and separate storage in both directions.
    const std::string texts[] = {"", "a", "eleven char", "twelve chars", "a text well past the node's own room",
                                 "short", std::string(300, 'x'), "x"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(key->SetString(text.c_str()));
        EXPECT_EQ(key->ReadString(nullptr, "fallback"), text);
        // Set from its own text.
        ASSERT_TRUE(key->SetString(key->ReadString(nullptr, "")));
        // The argument was the very text being replaced, so SetString has to copy it before giving
        // up the old storage.
        EXPECT_EQ(key->ReadString(nullptr, "fallback"), text);
        ASSERT_TRUE(key->SetUInt64(0x0123456789ABCDEFull));
        EXPECT_STREQ(key->ReadString(nullptr, ""), "81985529216486895");
    }
}

// A key made a block by adding a sub-key reads through ReadInt the bytes its
// number left behind, as if its text had never moved in.
TEST_F(TreeTest, BlockReadsTheNumberItHeldBeforeBecomingText) {
    KeyValues* root = Root();
    KeyValues* number = root->LookupKey("number", true);
    number->SetInt(5);
    EXPECT_STREQ(number->ReadString(nullptr, ""), "5");
    root->LookupKey("number/sub", true);
    EXPECT_EQ(number->ValueType(), hx::ValueNone);
    // A block has no value type, and ReadInt then returns the number field: 5 here, neither 0 nor
    // the fallback 9.
    EXPECT_EQ(root->ReadInt("number", 9), 5);

    KeyValues* text = root->LookupKey("text", true);
    text->SetString("abc");
    root->LookupKey("text/sub", true);
    // Setting a text leaves 0 as the number, so this block reads 0; the fallback 9 is only for a
    // missing key.
    EXPECT_EQ(root->ReadInt("text", 9), 0);
    EXPECT_STREQ(root->ReadString("text", "fallback"), "fallback");
}

TEST_F(TreeTest, ReadFloatAndReadIntConvertEachType) {
    KeyValues* root = Root();
    root->LookupKey("i", true)->SetInt(-7);
    root->LookupKey("f", true)->SetFloat(-2.75f);
    root->LookupKey("big", true)->SetFloat(1e20f);
    root->LookupKey("nan", true)->SetFloat(std::nanf(""));
    root->LookupKey("u", true)->SetUInt64(~0ull);
    root->LookupKey("s", true)->SetString("12.5abc");
    root->LookupKey("word", true)->SetString("abc");
    root->LookupKey("c", true)->SetColor(1, 0, 0, 0);
    root->LookupKey("v", true)->SetVector(1.0f, 0, 0);
    root->LookupKey("block/inner", true)->SetInt(1);
    root->LookupKey("empty", true);

    EXPECT_EQ(root->ReadFloat("i", 9), -7.0f);
    EXPECT_EQ(root->ReadInt("i", 9), -7);
    EXPECT_EQ(root->ReadFloat("f", 9), -2.75f);
    EXPECT_EQ(root->ReadInt("f", 9), -2);  // toward zero
    EXPECT_EQ(root->ReadInt("big", 9), INT_MIN);  // no 32-bit form
    EXPECT_EQ(root->ReadInt("nan", 9), INT_MIN);
    EXPECT_FLOAT_EQ(root->ReadFloat("u", 9), 1.8446744e19f);
    EXPECT_EQ(root->ReadInt("u", 9), 0);
    EXPECT_EQ(root->ReadFloat("s", 9), 12.5f);
    EXPECT_EQ(root->ReadInt("s", 9), 12);
    EXPECT_EQ(root->ReadFloat("word", 9), 0.0f);
    EXPECT_EQ(root->ReadInt("word", 9), 0);
    // The first component sits in the lowest byte, so 1, 0, 0, 0 reads as 1; in the highest byte
    // it would be 16777216.
    EXPECT_EQ(root->ReadInt("c", 9), 1);  // the raw value field
    int floatBits;
    float one = 1.0f;
    std::memcpy(&floatBits, &one, sizeof floatBits);
    // For a vector that field holds the bits of the first component: 1.0f reads as 0x3F800000,
    // which is 1065353216.
    EXPECT_EQ(root->ReadInt("v", 9), floatBits);
    EXPECT_EQ(root->ReadFloat("c", 9), 0.0f);
    EXPECT_EQ(root->ReadFloat("v", 9), 0.0f);
    // A block and an empty key: fallback as text, 0 as numbers.
    for (const char* path : {"block", "empty"}) {
        EXPECT_STREQ(root->ReadString(path, "fb"), "fb") << path;
        EXPECT_EQ(root->ReadFloat(path, 9), 0.0f) << path;
        EXPECT_EQ(root->ReadInt(path, 9), 0) << path;
    }
    EXPECT_STREQ(root->ReadString("missing", "fb"), "fb");
    EXPECT_EQ(root->ReadFloat("missing", 9), 9.0f);
    EXPECT_EQ(root->ReadInt("missing", 9), 9);
}

TEST_F(TreeTest, CloneTreeCopiesDeeplyWithoutSiblings) {
    KeyValues* root = Root();
    root->SetUsesEscapes(true);
    root->LookupKey("s", true)->SetString("text");
    root->LookupKey("u", true)->SetUInt64(0x1122334455667788ull);
    root->LookupKey("c", true)->SetColor(9, 8, 7, 6);
    root->LookupKey("v", true)->SetVector(1, 2, 3);
    root->LookupKey("f", true)->SetFloat(0.5f);
    root->LookupKey("deep/er/est", true)->SetInt(42);

    KeyValues* top = Root();
    KeyValues* a = top->AppendChildAfter("a", nullptr);
    a->SetInt(1);
    top->AppendChildAfter("b", a);  // a's sibling

    KeyValues* copy = root->CloneTree();
    ASSERT_NE(copy, nullptr);
    Own(copy);
    EXPECT_FALSE(copy->UsesEscapes());
    EXPECT_STREQ(copy->KeyName(), "root");
    root->LookupKey("s")->SetString("changed");
    EXPECT_STREQ(copy->ReadString("s", ""), "text");
    EXPECT_STREQ(copy->ReadString("u", ""), "1234605616436508552");
    EXPECT_STREQ(copy->ReadString("c", ""), "9 8 7 6");
    EXPECT_STREQ(copy->ReadString("v", ""), "1.000000 2.000000 3.000000");
    EXPECT_EQ(copy->ReadFloat("f", 0), 0.5f);
    EXPECT_EQ(copy->ReadInt("deep/er/est", 0), 42);
    EXPECT_STREQ(copy->FirstChild()->KeyName(), "s");
    EXPECT_TRUE(root->FirstChild()->UsesEscapes() == false);  // made by lookup, not appended

    KeyValues* aCopy = a->CloneTree();
    ASSERT_NE(aCopy, nullptr);
    // Were b copied along, this link would lead to it. The copy is not handed to the fixture, so
    // the test destroys it itself.
    EXPECT_EQ(aCopy->NextSibling(), nullptr);
    EXPECT_EQ(aCopy->ReadInt(nullptr, 0), 1);
    aCopy->Destroy();
}

TEST_F(TreeTest, MergeMissingAddsOnlyAbsentKeysComparingNamesExactly) {
    KeyValues* target = Root();
    target->LookupKey("volume", true)->SetInt(1);
    target->LookupKey("shared/kept", true)->SetInt(1);
    KeyValues* source = Root();
    // Volume differs from volume only in case. The merge takes it as absent and appends it, yet a
    // path lookup ignores case and stops at the first match, so the merged value 2 cannot be
    // reached by path.
    source->LookupKey("Volume", true)->SetInt(2);
    source->LookupKey("shared/kept", true)->SetInt(2);
    source->LookupKey("shared/added", true)->SetInt(3);
    source->LookupKey("extra", true)->SetString("x");

    // A key found in both trees keeps its value and the merge goes on inside it: shared/kept stays
    // 1 while shared/added arrives. Absent keys are appended in the source's order.
    target->MergeMissing(source);
    std::vector<std::string> names;
    for (KeyValues* k = target->FirstChild(); k; k = k->NextSibling()) names.push_back(k->KeyName());
    EXPECT_EQ(names, (std::vector<std::string>{"volume", "shared", "Volume", "extra"}));
    EXPECT_EQ(target->ReadInt("volume", 0), 1);  // the lookup finds the first
    EXPECT_EQ(target->ReadInt("shared/kept", 0), 1);
    EXPECT_EQ(target->ReadInt("shared/added", 0), 3);
    source->LookupKey("extra")->SetString("changed");
    EXPECT_STREQ(target->ReadString("extra", ""), "x");  // a copy
}

TEST_F(TreeTest, DestroyTakesTheFollowingSiblingsAndEveryDescendant) {
    int before = System().LiveNodes();
    auto* root = new KeyValues("root");
    std::string text = "a { x 1 s text } b { y { z 2 } u 0x00000000000000FF } c { }";
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    // The root takes the role of the first key, a, and b and c become its siblings, so no extra
    // node stands above them.
    ASSERT_TRUE(root->LoadFromBuffer("t.txt", buffer));
    ASSERT_NE(root->NextSibling(), nullptr);
    // Eight nodes: a, x, s, b, y, z, u and c.
    EXPECT_EQ(System().LiveNodes() - before, 8);
    root->Destroy();  // the first key of the file: all three go
    EXPECT_EQ(System().LiveNodes(), before);

    auto* deep = new KeyValues("deep");
    std::string path;
    for (int i = 0; i < 20000; ++i) path += "k/";
    ASSERT_NE(deep->LookupKey(path.c_str(), true), nullptr);
    deep->Destroy();  // iterative: no stack to exhaust
    EXPECT_EQ(System().LiveNodes(), before);
}

TEST(FormatBounded, CutsToSizeMinusOne) {
    char buffer[8];
    EXPECT_EQ(hx::FormatBounded(buffer, sizeof buffer, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(hx::FormatBounded(buffer, sizeof buffer, "%s", "1234567"), 7);  // needs 8: cut
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(hx::FormatBounded(buffer, sizeof buffer, "%s", "123456"), 6);
    // The whole text abcdef-ghij has 11 characters. The result is the 7 stored, not the 11 that
    // snprintf would return.
    EXPECT_EQ(hx::FormatBounded(buffer, sizeof buffer, "%s-%s", "abcdef", "ghij"), 7);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(hx::FormatBounded(buffer, 1, "%s", "x"), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace

namespace {

class OutOfMemoryTest : public hxtest::KeyValuesTest {};

// Every allocation of a parse failing in turn: no crash, nothing half-built,
// nothing lost (the sanitizer run checks for leaks), and a failed result.
TEST_F(OutOfMemoryTest, ParsesFailSafelyWhereverMemoryRunsOut) {
    const std::string text =
        "a { k 1 s text u 0x00000000000000FF inner { x 2.5 y \"long value text that is more than 64 bytes "
        "long, so it comes from the heap\" } } b { c d }";
    int baseline = System().LiveNodes();
    int allocations = 0;
    // The budget grows by one allocation per pass, so the failure moves through the parse step by
    // step until a pass has enough. The loop ends there, or at the assertion that caps it at 100.
    for (int budget = 0;; ++budget) {
        System().FailAllocationsAfter(budget);
        auto* root = new KeyValues("root");
        if (!root) {
            // With no allocations allowed the node itself cannot be made, and new gives null
            // instead of throwing; the next pass sets a new budget before anything else.
            ASSERT_EQ(budget, 0);
            continue;
        }
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        bool ok = root->LoadFromBuffer("oom.txt", buffer);
        // Failures are switched off first, because reading numbers as text and cloning need memory
        // themselves.
        System().FailAllocationsAfter(-1);
        // Whatever was built reads back without trouble.
        for (KeyValues* top = root; top; top = top->NextSibling())
            for (KeyValues* key = top->FirstChild(); key; key = key->NextSibling())
                EXPECT_NE(key->ReadString(nullptr, ""), nullptr);
        KeyValues* copy = root->CloneTree();
        ASSERT_NE(copy, nullptr);
        copy->Destroy();
        root->Destroy();
        EXPECT_EQ(System().LiveNodes(), baseline);
        // The first budget that suffices is the number of allocations the parse needs.
        if (ok) {
            allocations = budget;
            break;
        }
        ASSERT_LT(budget, 100);
    }
    // The text has nine nodes, a, k, s, u, inner, x, y, b and c, and the long value needs storage
    // besides.
    EXPECT_GT(allocations, 8);
}

TEST_F(OutOfMemoryTest, CopiesAndConversionsFailWithoutPartialResults) {
    auto* root = new KeyValues("root");
    Own(root);
    root->LookupKey("a/b/c", true)->SetInt(5);
    // Texts longer than the node holds itself need storage of their own.
    root->LookupKey("a/d", true)->SetString("text too long to keep in the node");
    int baseline = System().LiveNodes();
    // The copy takes five nodes, root, a, b, c and d, plus the long text of d, so budgets 0 to 5
    // each stop it at a different point.
    for (int budget = 0; budget < 6; ++budget) {
        System().FailAllocationsAfter(budget);
        KeyValues* copy = root->CloneTree();
        System().FailAllocationsAfter(-1);
        EXPECT_EQ(copy, nullptr) << budget;  // the tree needs 6 allocations
        EXPECT_EQ(System().LiveNodes(), baseline) << budget;
    }
    System().FailAllocationsAfter(0);
    // The conversion cannot get memory, so the caller sees the fallback although the key exists;
    // the number must survive, as the same read gives 5 once memory is back.
    EXPECT_STREQ(root->ReadString("a/b/c", "fallback"), "fallback");
    EXPECT_EQ(root->LookupKey("a/b/c")->ValueType(), hx::ValueInt);  // unchanged
    EXPECT_EQ(root->LookupKey("a/new", true), nullptr);
    EXPECT_EQ(root->AppendChildAfter("x", nullptr), nullptr);
    EXPECT_FALSE(root->SetString("no room for a text this long"));
    System().FailAllocationsAfter(-1);
    EXPECT_STREQ(root->ReadString("a/b/c", "fallback"), "5");
    EXPECT_EQ(root->FirstChild()->NextSibling(), nullptr);
}

}  // namespace
