// Interned names: symbols, letter-case forms, buckets, the arena's records
// and its limit; the arena and block pool underneath.
#include <cstring>
#include <map>
#include <string>

#include "hostlink/CHXShared.h"
#include "keyvalues/CompareNoCase.h"
#include "keyvalues/FixedBlockPool.h"
#include "keyvalues/MemoryStack.h"
#include "support/KeyValuesFixture.h"

namespace {

using hx::InvalidKeySymbol;
using hx::KeySymbol;

// Interns names as symbols and checks both the numbers and the text that come back. A symbol is
// the offset of the name's record in the string arena, so checks on symbols, arena bytes and pool
// blocks view the same interning from different sides. The order of calls matters: the first
// letter-case form interned gives the case-blind symbol, and the byte and block counts depend on
// what went in before. The last four tests leave the table aside and drive the comparison, a
// CMemoryStack and FixedBlockPools directly.
class StringTableTest : public hxtest::KeyValuesTest {};

// Symbol 0 is a valid answer for the empty name, so a failure has to be told by InvalidKeySymbol,
// not by zero. A null name fails even with create set.
TEST_F(StringTableTest, EmptyAndMissingNames) {
    EXPECT_STREQ(System().SymbolText(-1), "");
    EXPECT_STREQ(System().SymbolText(0), "");
    EXPECT_EQ(System().InternName("", true), 0);
    EXPECT_EQ(System().InternName(nullptr, true), InvalidKeySymbol);
    EXPECT_EQ(System().InternName("never", false), InvalidKeySymbol);
    KeySymbol out = 1234;
    EXPECT_EQ(System().InternExactName(&out, nullptr, true), InvalidKeySymbol);
    EXPECT_EQ(System().InternExactName(&out, "never", false), InvalidKeySymbol);
    EXPECT_EQ(out, 1234);  // left alone
    // Out of range symbols read as no name rather than outside the arena.
    EXPECT_STREQ(System().SymbolText(0x7FFFFF), "");
}

// The empty name belongs to bucket zero. While that bucket is unused the answer is plain 0; once
// another name holds it, the empty name gets a nonzero symbol of its own, which later lookups
// find.
TEST_F(StringTableTest, TheEmptyNameIsZeroUntilBucketZeroIsTaken) {
    std::string zeroBucket;
    // Tries z0, z1, z2 and so on until a hash is a multiple of kNameBuckets, so no bucket count is
    // built into the test.
    for (int i = 0; zeroBucket.empty(); ++i) {
        std::string name = "z" + std::to_string(i);
        if (hx::CKeyValuesSystem::HashName(name.c_str()) % hx::kNameBuckets == 0) zeroBucket = name;
    }
    // Has to come before the empty name is interned, which would otherwise still get 0.
    KeySymbol taken = System().InternName(zeroBucket.c_str(), true);
    EXPECT_GT(taken, 0);
    KeySymbol empty = System().InternName("", true);
    EXPECT_NE(empty, 0);
    EXPECT_NE(empty, taken);
    EXPECT_STREQ(System().SymbolText(empty), "");
    EXPECT_EQ(System().InternName("", false), empty);
    EXPECT_EQ(System().InternName(zeroBucket.c_str(), false), taken);
    KeySymbol out = -5;
    EXPECT_EQ(System().InternExactName(&out, "", false), empty);
    EXPECT_EQ(out, empty);
}

// InternName ignores letter case and returns the first form's symbol. InternExactName returns the
// symbol of the exact form and stores the first form's through its pointer, so VOLUME and volume
// get their own symbols while out receives that of Volume.
TEST_F(StringTableTest, LetterCaseFormsShareTheCaseBlindSymbol) {
    KeySymbol volume = System().InternName("Volume", true);
    EXPECT_EQ(System().InternName("VOLUME", true), volume);
    EXPECT_EQ(System().InternName("volume", false), volume);
    EXPECT_STREQ(System().SymbolText(volume), "Volume");  // as first interned

    // The -5 marks out as unwritten, so the check shows that this call stored the symbol.
    KeySymbol out = -5;
    EXPECT_EQ(System().InternExactName(&out, "Volume", true), volume);
    EXPECT_EQ(out, volume);
    out = -5;
    // Only the first form is known: a lookup without create gives it.
    EXPECT_EQ(System().InternExactName(&out, "VOLUME", false), volume);
    EXPECT_EQ(out, volume);

    out = -5;
    KeySymbol upper = System().InternExactName(&out, "VOLUME", true);
    EXPECT_EQ(out, volume);
    out = -5;
    KeySymbol lower = System().InternExactName(&out, "volume", true);
    EXPECT_EQ(out, volume);
    EXPECT_NE(upper, volume);
    EXPECT_NE(lower, volume);
    EXPECT_NE(lower, upper);
    EXPECT_STREQ(System().SymbolText(upper), "VOLUME");
    EXPECT_STREQ(System().SymbolText(lower), "volume");
    // Found again through the chain of forms.
    EXPECT_EQ(System().InternExactName(&out, "volume", false), lower);
    EXPECT_EQ(System().InternExactName(&out, "VOLUME", true), upper);
    EXPECT_EQ(System().InternName("vOlUmE", false), volume);
}

// The same rules at every length, asked repeatedly: short names are answered
// from a cache of recent ones, longer ones never are.
TEST_F(StringTableTest, LetterCaseFormsOfEveryLengthKeepTheirSymbolsWhenAskedAgain) {
    for (std::size_t length = 1; length <= 20; ++length) {
        const std::string first(length, 'k'), other(length, 'K');
        // Round 0 creates both forms. Round 1 repeats the calls with both known, so the lookup
        // that expects the first form to answer for the other is left out.
        for (int round = 0; round < 2; ++round) {
            KeySymbol out = -5;
            KeySymbol symbol = System().InternExactName(&out, first.c_str(), true);
            EXPECT_EQ(out, symbol) << length;
            out = -5;
            if (round == 0) {
                // Not yet interned in this form: without create, the first form answers.
                EXPECT_EQ(System().InternExactName(&out, other.c_str(), false), symbol) << length;
                EXPECT_EQ(out, symbol) << length;
            }
            KeySymbol upper = System().InternExactName(&out, other.c_str(), true);
            EXPECT_NE(upper, symbol) << length;
            EXPECT_EQ(out, symbol) << length;
            EXPECT_EQ(System().InternExactName(&out, other.c_str(), false), upper) << length;
            EXPECT_EQ(System().SymbolText(upper), other) << length;
            EXPECT_EQ(System().SymbolText(symbol), first) << length;
            // Either form, recent or not, names the first form case-blind.
            EXPECT_EQ(System().InternName(other.c_str(), false), symbol) << length;
            EXPECT_EQ(System().InternName(first.c_str(), false), symbol) << length;
        }
    }
}

// The two accented letters differ in their last byte, A9 against 89, and stay apart, while CAF
// before the same C3 A9 folds to the first name. The brackets are 0x5B and 0x7B, 0x20 apart like a
// capital and its small letter, and would merge if the fold just set that bit.
TEST_F(StringTableTest, OnlyAToZAreFolded) {
    KeySymbol lower = System().InternName("caf\xC3\xA9", true);  // café
    KeySymbol upper = System().InternName("CAF\xC3\x89", true);  // CAFÉ
    EXPECT_NE(lower, upper);
    EXPECT_EQ(System().InternName("CAF\xC3\xA9", false), lower);
    EXPECT_NE(System().InternName("[", true), System().InternName("{", true));
}

TEST_F(StringTableTest, NamesSharingABucketAreAllFound) {
    // Two names whose hashes differ by a multiple of the bucket count, and
    // enough of them in one bucket to need a second blob of entries.
    std::vector<std::string> sameBucket;
    for (int i = 0; sameBucket.size() < 70; ++i) {
        // The run of 1 to 13 letters varies the length, and the number keeps the names distinct.
        std::string name = std::string(static_cast<std::size_t>(i % 13 + 1), 'q') + std::to_string(i);
        std::uint32_t h = hx::CKeyValuesSystem::HashName(name.c_str());
        if (h % hx::kNameBuckets != 5) continue;
        sameBucket.push_back(name);
    }
    // Sharing a bucket is not sharing a hash: without two different full hashes the lookups below
    // would cover equal hashes only.
    std::uint32_t firstHash = hx::CKeyValuesSystem::HashName(sameBucket[0].c_str());
    bool hashesDiffer = false;
    for (const std::string& name : sameBucket)
        hashesDiffer |= hx::CKeyValuesSystem::HashName(name.c_str()) != firstHash;
    ASSERT_TRUE(hashesDiffer);
    std::vector<KeySymbol> symbols;
    for (const std::string& name : sameBucket) symbols.push_back(System().InternName(name.c_str(), true));
    for (std::size_t i = 0; i < sameBucket.size(); ++i) {
        EXPECT_EQ(System().InternName(sameBucket[i].c_str(), false), symbols[i]);
        EXPECT_STREQ(System().SymbolText(symbols[i]), sameBucket[i].c_str());
    }
    // An exact count, which holds only while no other bucket of this table has needed a pool
    // entry.
    EXPECT_EQ(System().HashItemPool().BlocksHandedOut(), 69);  // the first is inline
    EXPECT_EQ(System().HashItemPool().BlobCount(), 2);
}

// The hash doubles the running value and adds the next lower-case byte: ab gives 2 * 97 + 98 =
// 292. The byte FF counts as -1 and wraps to 0xFFFFFFFF; read as unsigned it would give 255.
TEST_F(StringTableTest, HashFoldsCaseAndTakesBytesAsSigned) {
    EXPECT_EQ(hx::CKeyValuesSystem::HashName("Ab"), hx::CKeyValuesSystem::HashName("ab"));
    EXPECT_EQ(hx::CKeyValuesSystem::HashName("ab"), 2u * 'a' + 'b');
    EXPECT_EQ(hx::CKeyValuesSystem::HashName("\xFF"), 0xFFFFFFFFu);
}

// 7 + 4 = 11 takes 12 bytes, 8 + 4 = 12 stays 12, 9 + 4 = 13 takes 16 and 1 + 4 = 5 takes 8. The
// names must be new to the table, since a known name adds no bytes.
TEST_F(StringTableTest, RecordsTakeLengthPlusFourRoundedToFour) {
    struct Case {
        const char* name;
        std::size_t bytes;
    } cases[] = {{"seven77", 12}, {"eight888", 12}, {"nine99999", 16}, {"x", 8}};
    for (const Case& c : cases) {
        std::size_t before = System().Strings().Used();
        KeySymbol s = System().InternName(c.name, true);
        EXPECT_EQ(System().Strings().Used() - before, c.bytes) << c.name;
        // The record starts where the used bytes ended, and that offset is the symbol.
        EXPECT_EQ(static_cast<std::size_t>(s), before) << c.name;
    }
    EXPECT_EQ(System().Strings().CommitEnd() - System().Strings().Base(), 0x10000);
}

// With one to four digits before the 1000 letters a record takes 1008 bytes, so the 4194304 bytes
// hold about 4160 names: more than the 4000 checked, fewer than the loop's 5000.
TEST_F(StringTableTest, AFullArenaRefusesNewNamesOnce) {
    std::string name(1000, 'n');
    std::vector<std::pair<std::string, KeySymbol>> interned;
    KeySymbol refused = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string unique = std::to_string(i) + name;
        refused = System().InternName(unique.c_str(), true);
        if (refused == InvalidKeySymbol) break;
        interned.emplace_back(unique, refused);
    }
    ASSERT_EQ(refused, InvalidKeySymbol);
    EXPECT_GT(interned.size(), 4000u);
    EXPECT_EQ(Host().Prints(), std::vector<std::string>{"Out of keyvalue string space"});
    for (const auto& [text, symbol] : interned) EXPECT_EQ(System().InternName(text.c_str(), false), symbol);
    EXPECT_EQ(System().Strings().ReserveEnd() - System().Strings().Base(), 0x400000);

    // Nodes whose names cannot be interned read as the empty name.
    Host().ClearPrints();
    // This name needs 2004 bytes, more than can be left once a 1008-byte record has been refused.
    auto* node = new hx::KeyValues((std::string(2000, 'z')).c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->KeyName(), "");
    EXPECT_EQ(node->LookupKey("brand/new", true), nullptr);
    node->Destroy();
}

// The result is the difference of the lower-cased bytes at the first mismatch, 97 - 98 = -1 for a
// against B. Null sorts before a string.
TEST(CompareNoCase, FoldsOnlyAToZ) {
    const char* same = "x";
    EXPECT_EQ(hx::CompareNoCase(same, same), 0);
    EXPECT_EQ(hx::CompareNoCase(nullptr, "a"), -1);
    EXPECT_EQ(hx::CompareNoCase("a", nullptr), 1);
    EXPECT_EQ(hx::CompareNoCase("#INCLUDE", "#include"), 0);
    EXPECT_EQ(hx::CompareNoCase("a", "B"), 'a' - 'b');
    EXPECT_EQ(hx::CompareNoCase("ab", "a"), 'b');  // b ended: the byte of a
    // The two ends are not mirror images. When the second string ends, the first one's byte comes
    // back unfolded, B as 66; when the first ends, the result is the negated lower-case byte, -98.
    EXPECT_EQ(hx::CompareNoCase("aB", "A"), 'B');
    EXPECT_EQ(hx::CompareNoCase("A", "aB"), -'b');
    EXPECT_LT(hx::CompareNoCase("a", "ab"), 0);
    EXPECT_EQ(hx::CompareNoCase("[", "{"), '[' - '{');
    EXPECT_GT(hx::CompareNoCase("\xC3", "a"), 0);  // unsigned bytes
}

TEST(MemoryStack, ReservesCommitsInStepsAndRefusesToShrinkBelowUse) {
    // The console connection brings the stack's messages to the simulator, and the prints are
    // cleared after it so that the exact comparison below sees the stack's own messages alone.
    hxsim::HostSimulator::Get().Reset();
    hx::CHXShared().ConnectConsole(hxsim::HostSimulator::Get().ConsoleTable());
    hxsim::HostSimulator::Get().ClearPrints();
    {
        // The inner scope destroys the stack before the last check, so a message from its
        // destructor would be counted.
        hx::CMemoryStack stack;
        EXPECT_STREQ(stack.OwnerName(), "CMemoryStack unattributed");
        EXPECT_EQ(stack.Alignment(), 16u);
        EXPECT_EQ(stack.Allocate(4), nullptr);  // nothing reserved
        ASSERT_TRUE(stack.Reserve(100000, 1, 8, "test stack"));
        EXPECT_STREQ(stack.OwnerName(), "test stack");
        // The requested step of 1 becomes whole pages, and the range is rounded up to whole steps:
        // with 4096-byte steps, 100000 becomes at least 102400.
        std::size_t page = stack.CommitStep();
        EXPECT_EQ(page % 4096, 0u);
        EXPECT_EQ(stack.MaxSize() % page, 0u);
        EXPECT_GE(stack.MaxSize(), 100000u);

        char* a = static_cast<char*>(stack.Allocate(1));
        char* b = static_cast<char*>(stack.Allocate(9));
        EXPECT_EQ(b - a, 8);                  // at least the alignment
        EXPECT_EQ(stack.Next() - b, 16);      // 9 rounded up to 8
        std::memset(a, 1, 24);
        EXPECT_EQ(stack.CommitEnd() - stack.Base(), static_cast<std::ptrdiff_t>(page));
        EXPECT_EQ(stack.Allocate(stack.MaxSize()), nullptr);  // beyond the range

        // The 24 bytes in use plus two steps end inside the third, so three steps get committed.
        // The reserved range must be larger than that, and the refused request above must have
        // taken nothing.
        char* far = static_cast<char*>(stack.Allocate(page * 2));
        ASSERT_NE(far, nullptr);
        far[page * 2 - 1] = 7;
        EXPECT_EQ(stack.CommitEnd() - stack.Base(), static_cast<std::ptrdiff_t>(page * 3));

        // Asking for less than is in use prints a message and changes nothing, yet returns true;
        // false is for an address beyond the reserved range.
        EXPECT_TRUE(stack.CommitUpTo(stack.Base()));
        EXPECT_EQ(hxsim::HostSimulator::Get().Prints(),
                  std::vector<std::string>{"ATTEMPTED TO DECOMMIT OWNED MEMORY STACK SPACE\n"});
        EXPECT_EQ(stack.CommitEnd() - stack.Base(), static_cast<std::ptrdiff_t>(page * 3));
        EXPECT_FALSE(stack.CommitUpTo(stack.ReserveEnd() + 1));
        stack.Release();
        EXPECT_EQ(stack.Base(), nullptr);
        EXPECT_EQ(stack.OwnerName(), nullptr);
    }
    EXPECT_EQ(hxsim::HostSimulator::Get().Prints().size(), 1u);  // no bookkeeping complaints
}

// The first blob exists from construction, and another is added when a request finds no free
// block. Thirteen takes use up 4 + 8 and start the third blob.
TEST(FixedBlockPool, GrowsByBlobsOfIncreasingSize) {
    hx::FixedBlockPool pool(16, 4, 1, 1, "test pool");
    EXPECT_EQ(pool.BlockSize(), 16);
    EXPECT_STREQ(pool.OwnerName(), "test pool");
    EXPECT_EQ(pool.BlobCount(), 1);
    EXPECT_EQ(pool.Take(17), nullptr);
    std::vector<char*> blocks;
    for (int i = 0; i < 4 + 8 + 1; ++i) {
        auto* block = static_cast<char*>(pool.Take(16));
        ASSERT_NE(block, nullptr);
        // Each block is filled with its own index, so overlapping blocks would show in the last
        // bytes compared below.
        std::memset(block, i, 16);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.BlobCount(), 3);  // 4, then 8, then 12 blocks
    EXPECT_EQ(pool.BlocksHandedOut(), 13);
    EXPECT_EQ(pool.PeakBlocks(), 13);
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i][15], static_cast<char>(i));
    EXPECT_EQ(blocks[1] - blocks[0], 16);  // chained in address order
    // Reset gives up the blobs, so the addresses kept in blocks must not be used after it.
    pool.Reset();
    EXPECT_EQ(pool.BlobCount(), 0);
    EXPECT_NE(pool.Take(8), nullptr);  // grows again on demand
}

TEST(FixedBlockPool, BlocksSmallerThanAPointerHoldOne) {
    // A free block holds the link to the next one.
    hx::FixedBlockPool pool(1, 4, 1, 1, "tiny");
    EXPECT_EQ(pool.BlockSize(), static_cast<int>(sizeof(void*)));
    auto* first = static_cast<char*>(pool.Take(1));
    auto* second = static_cast<char*>(pool.Take(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second - first, static_cast<std::ptrdiff_t>(sizeof(void*)));
}

}  // namespace
