// The server's name lookup without walking the whole table. Two names match
// when their bytes agree up to the end of both or over the first 256 bytes,
// and the answer is the matching entry that sorts first. So a name shorter
// than 256 bytes matches only itself, and a longer one matches every name
// that shares its first 256 bytes. Keyed by the name cut to 256 bytes, each
// entry here points at the table entry that sorts first under that key.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "sound/core/NameHashTable.h"

namespace hx {

inline constexpr std::size_t kServerNameCompareBytes = 256;

class ServerNameIndex {
public:
    using Table = std::map<std::string, std::int32_t>;
    using Entry = Table::value_type;

    void Clear() { byKey_.Clear(); }

    // A name just inserted into the table (entries are never removed one by
    // one: the table is only emptied as a whole, with Clear).
    void Note(const Entry& entry) {
        std::string_view key = KeyOf(entry.first);
        auto [first, inserted] = byKey_.Insert(key, &entry);
        if (!inserted && entry.first < (*first)->first) *first = &entry;
    }

    const Entry* Find(const char* name) const {
        std::string_view key(name, strnlen(name, kServerNameCompareBytes));
        const Entry* const* first = byKey_.Find(key);
        return first ? *first : nullptr;
    }

private:
    static std::string_view KeyOf(const std::string& name) {
        return std::string_view(name.data(), std::min(name.size(), kServerNameCompareBytes));
    }

    NameHashTable<false, const Entry*> byKey_;
};

}  // namespace hx
