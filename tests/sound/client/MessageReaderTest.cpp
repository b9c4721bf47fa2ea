// Field reads of a user message body: values, failure values, the text rule,
// and never a byte past the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/client/MessageReader.h"

namespace {

using namespace hx::client;
using Bytes = std::vector<std::uint8_t>;

// Reading from a copy that ends exactly at the body's end, so a read past it
// would be seen by the sanitizers.
struct Body {
    // BeginMessage points the one global reader at this copy, so a Body must outlive its reads,
    // and making another restarts the reader at position 0. An empty body is passed as null.
    explicit Body(const Bytes& bytes) : data(new std::uint8_t[bytes.size() ? bytes.size() : 1]) {
        std::copy(bytes.begin(), bytes.end(), data.get());
        BeginMessage(static_cast<int>(bytes.size()), bytes.empty() ? nullptr : data.get());
    }
    std::unique_ptr<std::uint8_t[]> data;
};

TEST(MessageReader, ReadsLittleEndianFieldsInOrder) {
    // F8 FF is -8, or -1.0 in eighths; 10 80 is 0x8010, or -32752 as a signed short. The sizes
    // 4+2+2+2+1+1 add up to the final position, 12.
    Body body({0x78, 0x56, 0x34, 0x12, 0xF8, 0xFF, 0x08, 0x00, 0x10, 0x80, 0xC8, 0xFF});
    EXPECT_EQ(ReadLong(), 0x12345678);
    EXPECT_FLOAT_EQ(ReadCoord(), -1.0f);
    EXPECT_FLOAT_EQ(ReadCoord(), 1.0f);
    EXPECT_EQ(ReadShort(), -32752);
    EXPECT_EQ(ReadByte(), 200);
    EXPECT_EQ(ReadByte(), 255);
    // Bytes read as 0 to 255, so -1 can only mean that none was left.
    EXPECT_EQ(ReadByte(), -1);
    EXPECT_EQ(g_MessageReader.position, 12);
}

TEST(MessageReader, MissingBytesGiveFailureValuesAndConsumeNothing) {
    Body body({1, 2, 3});
    EXPECT_EQ(ReadLong(), -1);
    EXPECT_EQ(g_MessageReader.position, 0);
    EXPECT_EQ(ReadShort(), 0x0201);
    // One byte is left, too few for a short. It is not consumed, and ReadByte still finds the 3
    // below.
    EXPECT_EQ(ReadShort(), -1);
    // A coordinate is a short divided by 8, so the failure value -1 comes out as -0.125.
    EXPECT_FLOAT_EQ(ReadCoord(), -0.125f);
    EXPECT_EQ(ReadByte(), 3);
    EXPECT_EQ(ReadByte(), -1);
    EXPECT_STREQ(ReadText(), "");
    EXPECT_EQ(g_MessageReader.position, 3);

    Bytes four = {0xFF, 0xFF, 0xFF, 0xFF};
    Body full(four);
    EXPECT_EQ(ReadLong(), -1) << "a present -1 reads as -1 too";
    // Only the position tells a real -1 from a failed read: it moved by 4.
    EXPECT_EQ(g_MessageReader.position, 4);
}

TEST(MessageReader, EmptyNullAndNegativeBodiesReadNothing) {
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    struct Case {
        int size;
        const void* body;
    } cases[] = {{0, nullptr}, {-1, bytes}, {-2147483647 - 1, bytes}, {16, nullptr}, {0, bytes}};
    // A null body with size 16 and a valid pointer with size 0 or less must each be enough to stop
    // every read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        BeginMessage(c.size, c.body);
        EXPECT_EQ(ReadByte(), -1);
        EXPECT_EQ(ReadShort(), -1);
        EXPECT_EQ(ReadLong(), -1);
        EXPECT_STREQ(ReadText(), "");
        EXPECT_EQ(g_MessageReader.position, 0);
    }
}

TEST(MessageReader, TextEndsAtZeroAt255AtTheEndOrAfter2047Characters) {
    {
        Body body({'a', 'b', 0, 'c', 0xFF, 7, 'd', 'e'});
        EXPECT_STREQ(ReadText(), "ab");
        EXPECT_STREQ(ReadText(), "c");  // 255 ends it too and is consumed
        EXPECT_EQ(ReadByte(), 7);
        EXPECT_STREQ(ReadText(), "de");  // the end of the body ends it
        EXPECT_EQ(g_MessageReader.position, 8);
    }
    {
        Bytes bytes(3000, 'n');
        // Index 2047 is the 2048th character, the first one past the limit.
        bytes[2047] = 'L';
        Body body(bytes);
        std::string name = ReadText();
        EXPECT_EQ(name, std::string(2047, 'n'));
        EXPECT_EQ(g_MessageReader.position, 2047);
        EXPECT_EQ(ReadByte(), 'L') << "the 2048th character is the next field";
    }
    {
        Bytes bytes(2047, 'x');
        bytes.push_back(0);
        bytes.push_back(1);
        Body body(bytes);
        EXPECT_EQ(std::string(ReadText()).size(), 2047u);
        // The limit is reached before the end mark is looked at, so the next field read gets that
        // 0 and not the 1 behind it.
        EXPECT_EQ(ReadByte(), 0) << "at 2047 characters the end mark is left unread";
    }
}

}  // namespace
