// The two name lookups against the plain rules they replace, on many names:
// the server's first entry in byte order that agrees over 256 bytes, the
// client's lowest index equal ignoring ASCII letter case.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound/core/FoldedNameIndex.h"
#include "sound/server/ServerNameIndex.h"

namespace {

std::string RandomName(std::mt19937& random) {
    // Few distinct letters, so case variants and shared prefixes are common;
    // some names run past the 256 bytes the server compares.
    static const char letters[] = "aAbB_/9\xc3\xa9";
    std::size_t length = random() % 5 == 0 ? 256 + random() % 4 : 1 + random() % 6;
    std::string name;
    if (length > 200) {
        // Long names share most of their first 256 bytes.
        name.assign(252, 'x');
        while (name.size() < 256) name += "ab"[random() % 2];
    }
    while (name.size() < length) name += letters[random() % (sizeof letters - 1)];
    return name;
}

bool FoldedEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

TEST(NameLookup, ServerMatchesTheLinearWalk) {
    std::mt19937 random(7);
    // The plain rule: an ordered table, a later number overwriting, and a
    // walk in byte order for the first name agreeing over 256 bytes.
    std::map<std::string, std::int32_t> table;
    hx::ServerNameIndex index;
    for (int i = 0; i < 4000; ++i) {
        std::string name = RandomName(random);
        table.insert_or_assign(name, i);
        index.Assign(name, i);
    }
    auto linear = [&](const std::string& query) -> std::int32_t {
        for (const auto& entry : table)
            if (std::strncmp(entry.first.c_str(), query.c_str(), 256) == 0) return entry.second;
        return -1;
    };
    auto found = [&](const std::string& query) -> std::int32_t {
        const std::int32_t* number = index.Find(query.c_str());
        return number ? *number : -1;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string query = RandomName(random);
        ASSERT_EQ(found(query), linear(query)) << query.substr(0, 20);
    }
    for (const auto& entry : table) ASSERT_EQ(found(entry.first), linear(entry.first));
    index.Clear();
    EXPECT_EQ(index.Find(table.begin()->first.c_str()), nullptr);
}

// The client's table against an ordered map, stored in and erased from in
// every order a load or a test can: dense from 0, sparse, out of order.
TEST(NameLookup, DefinitionsByIndexReadsLikeAnOrderedMap) {
    std::mt19937 random(5);
    hx::DefinitionsByIndex table;
    std::map<SoundIndex, std::string> model;
    auto store = [&](SoundIndex at) {
        auto definition = std::make_unique<hx::SoundDefinition>();
        definition->name = "d" + std::to_string(random());
        model[at] = definition->name;
        table[at] = std::move(definition);
    };
    auto same = [&]() {
        ASSERT_EQ(table.size(), model.size());
        ASSERT_EQ(table.empty(), model.empty());
        auto expected = model.begin();
        for (const auto& [at, definition] : table) {
            ASSERT_EQ(at, expected->first);
            ASSERT_EQ(definition->name, expected->second);
            ++expected;
        }
        for (SoundIndex at = 0; at < 700; ++at) {
            const bool there = model.count(at) == 1;
            ASSERT_EQ(table.count(at), there ? 1u : 0u) << at;
            ASSERT_EQ(table.find(at) != table.end(), there) << at;
            if (there) {
                ASSERT_EQ(table.at(at)->name, model[at]) << at;
            }
        }
    };
    for (SoundIndex at = 0; at < 300; ++at) store(at);  // a load
    same();
    for (SoundIndex at = 0; at < 300; at += 1 + random() % 5) store(at);  // replaced in place
    same();
    for (int i = 0; i < 200; ++i) store(static_cast<SoundIndex>(300 + random() % 400));  // sparse
    same();
    store(650);
    store(2);
    same();
    EXPECT_THROW(table.at(699 + 1), std::out_of_range);
    EXPECT_TRUE(table.EraseFrom(250));
    model.erase(model.lower_bound(250), model.end());
    same();
    EXPECT_FALSE(table.EraseFrom(250));
    table.clear();
    model.clear();
    same();
    store(7);  // sparse from empty: below it nothing
    store(3);
    same();
}

TEST(NameLookup, ClientMatchesTheLinearWalkThroughReplacementsAndClears) {
    std::mt19937 random(11);
    hx::FoldedNameIndex::Definitions definitions;
    hx::FoldedNameIndex index;
    auto store = [&](SoundIndex at, const std::string& name) {
        auto definition = std::make_unique<hx::SoundDefinition>();
        definition->name = name;
        bool empty = definitions.empty();
        auto& slot = definitions[at];
        index.Stored(at, slot.get(), name, empty);
        slot = std::move(definition);
    };
    auto linear = [&](const std::string& query) {
        for (const auto& [at, definition] : definitions)
            if (FoldedEqual(definition->name, query)) return at;
        return SOUND_INDEX_INVALID;
    };
    auto check = [&]() {
        for (int i = 0; i < 500; ++i) {
            std::string query = RandomName(random);
            ASSERT_EQ(index.Find(query.c_str(), definitions), linear(query)) << query.substr(0, 20);
        }
    };
    for (SoundIndex at = 0; at < 3000; ++at) store(at, RandomName(random));
    check();
    // An unforced load replacing some definitions, in index order.
    for (SoundIndex at = 0; at < 3000; at += 1 + random() % 4) store(at, RandomName(random));
    check();
    // Destroyed all at once, then refilled from an empty table.
    definitions.clear();
    EXPECT_EQ(index.Find("a", definitions), SOUND_INDEX_INVALID);
    for (SoundIndex at = 0; at < 200; ++at) store(at, RandomName(random));
    check();
    definitions.clear();
    store(5, "Only");
    EXPECT_EQ(index.Find("oNLY", definitions), 5u);
    EXPECT_EQ(index.Find(nullptr, definitions), SOUND_INDEX_INVALID);
}

}  // namespace
