// The symbols of recently interned short names, by their exact bytes. The
// keys of a script repeat in every block ("channel", "vol", "1"), and a hit
// here answers without hashing the name or probing the table. Symbols never
// change once handed out, so an entry never goes stale; the cache lives and
// dies with the string table that owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keyvalues/KeySymbol.h"
#include "keyvalues/WordLoads.h"

namespace hx {

class RecentNames {
public:
    static constexpr std::size_t kMaxLength = 16;

    // True when name (of length bytes) is held; its symbols are then set.
    bool Find(const char* name, std::size_t length, KeySymbol& exact, KeySymbol& caseBlind) const {
        if (length == 0 || length > kMaxLength) return false;
        Words w = Load(name, length);
        const Entry& e = m_Entries[Slot(w, length)];
        if (e.length != length || e.words.low != w.low || e.words.high != w.high) return false;
        exact = e.exact;
        caseBlind = e.caseBlind;
        return true;
    }
    void Remember(const char* name, std::size_t length, KeySymbol exact, KeySymbol caseBlind) {
        if (length == 0 || length > kMaxLength || exact < 0 || caseBlind < 0) return;
        Words w = Load(name, length);
        m_Entries[Slot(w, length)] = Entry{w, static_cast<std::uint32_t>(length), exact, caseBlind};
    }

private:
    static constexpr std::size_t kEntries = 256;
    struct Words {
        std::uint64_t low = 0, high = 0;  // the bytes, zero beyond the name
    };
    struct Entry {
        Words words;
        std::uint32_t length = 0;  // 0: empty
        KeySymbol exact = InvalidKeySymbol;
        KeySymbol caseBlind = InvalidKeySymbol;
    };

    static Words Load(const char* name, std::size_t length) {
        Words w;
        w.low = LoadUpTo8(name, length < 8 ? length : 8);
        if (length > 8) w.high = LoadUpTo8(name + 8, length - 8);
        return w;
    }
    static std::size_t Slot(const Words& w, std::size_t length) {
        std::uint64_t h = (w.low ^ (w.high * 0xC2B2AE3D27D4EB4Full) ^ length) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 56);  // kEntries slots
    }

    Entry m_Entries[kEntries];
};

}  // namespace hx
