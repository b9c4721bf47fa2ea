// The server's table from definition name to SoundIndex, kept in the form
// its one question needs. GetSoundIndex answers with the number of the first
// name in byte order that matches, two names matching when their bytes agree
// up to the end of both or over the first 256 bytes; a name given a number
// again keeps the last one. So a name shorter than 256 bytes matches only
// itself, and a longer one every name that shares its first 256 bytes.
// Keyed by the name cut to 256 bytes, each entry holds the number of the
// name that sorts first under that key: names that sort later under a key
// already held can never be the answer, and nothing is removed but all at
// once (Clear).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sound/core/NameHashTable.h"

namespace hx {

inline constexpr std::size_t kServerNameCompareBytes = 256;

class ServerNameIndex {
public:
    void Clear() {
        m_byKey.Clear();
        m_longNames.clear();
    }
    // Distinct keys (names cut to 256 bytes) held.

    // Gives name the number index (a later number for the same name wins).
    void Assign(std::string_view name, std::int32_t index) {
        const bool isLong = name.size() >= kServerNameCompareBytes;
        std::string_view key = isLong ? name.substr(0, kServerNameCompareBytes) : name;
        auto [entry, inserted] = m_byKey.Insert(key, Entry{index, kNoLongName});
        if (inserted) {
            if (isLong) entry->longName = NoteLongName(name);
            return;
        }
        if (!isLong) {
            entry->index = index;  // the key is the whole name
            return;
        }
        std::string& held = m_longNames[entry->longName];
        int order = name.compare(held);
        if (order == 0) {
            entry->index = index;
        } else if (order < 0) {
            held.assign(name);
            entry->index = index;
        }
    }

    // The number GetSoundIndex answers for name, or null when none matches.
    const std::int32_t* Find(const char* name) const {
        std::string_view key(name, strnlen(name, kServerNameCompareBytes));
        const Entry* entry = m_byKey.Find(key);
        return entry ? &entry->index : nullptr;
    }

private:
    static constexpr std::uint32_t kNoLongName = 0xFFFFFFFFu;
    struct Entry {
        std::int32_t index = 0;
        std::uint32_t longName = kNoLongName;  // in m_longNames, for names of 256 bytes or more
    };
    std::uint32_t NoteLongName(std::string_view name) {
        m_longNames.emplace_back(name);
        return static_cast<std::uint32_t>(m_longNames.size() - 1);
    }

    NameHashTable<false, Entry> m_byKey;
    // The full name that sorts first under each long key.
    std::vector<std::string> m_longNames;
};

}  // namespace hx
