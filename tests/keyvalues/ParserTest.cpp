// Text to trees: keys, blocks, value types, and the error messages with
// their key paths.
#include <cmath>

#include "support/KeyValuesFixture.h"

namespace {

using hx::KeyValues;

class ParserTest : public hxtest::KeyValuesTest {};

TEST_F(ParserTest, TheFirstTopLevelKeyTakesOverTheNode) {
    bool ok = false;
    KeyValues* root = Parse("sounds { a 1 }", "x.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(root->KeyName(), "sounds");
    KeyValues* a = root->FirstChild();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->KeyName(), "a");
    EXPECT_EQ(a->ValueType(), hx::ValueInt);
    EXPECT_EQ(a->ReadInt(nullptr, 0), 1);
    EXPECT_EQ(a->NextSibling(), nullptr);
    EXPECT_EQ(root->NextSibling(), nullptr);
    EXPECT_EQ(Printed(), "");
}

}  // namespace
