// The client's definitions in ascending SoundIndex order, read like an
// ordered map. A load numbers its definitions 0, 1, 2... so they lie in one
// array at their own positions and a store finds its slot without a search;
// any other index (a test's or a sparse store) is kept in order all the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ISoundSystem.h"
#include "sound/core/SoundDefinition.h"

namespace hx {

class DefinitionsByIndex {
public:
    using value_type = std::pair<SoundIndex, std::unique_ptr<SoundDefinition>>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;  // keys and pointers change only through the table

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    const_iterator find(SoundIndex index) const {
        const std::size_t at = Position(index);
        return at < m_entries.size() && m_entries[at].first == index ? begin() + static_cast<std::ptrdiff_t>(at)
                                                                      : end();
    }
    std::size_t count(SoundIndex index) const { return find(index) == end() ? 0 : 1; }
    const std::unique_ptr<SoundDefinition>& at(SoundIndex index) const {
        const_iterator found = find(index);
        if (found == end()) throw std::out_of_range("no definition under this index");
        return found->second;
    }

    // The slot under index, made empty if new.
    std::unique_ptr<SoundDefinition>& operator[](SoundIndex index) {
        const std::size_t at = Position(index);
        if (at == m_entries.size() || m_entries[at].first != index)
            m_entries.emplace(m_entries.begin() + static_cast<std::ptrdiff_t>(at), index, nullptr);
        return m_entries[at].second;
    }
    void clear() { m_entries.clear(); }
    // Destroys the definitions under first and above; false if there were none.
    bool EraseFrom(SoundIndex first) {
        const std::size_t at = Position(first);
        if (at == m_entries.size()) return false;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at), m_entries.end());
        return true;
    }

private:
    // Where index is or would go: its own position when the indices below it
    // are all there, else found by halving.
    std::size_t Position(SoundIndex index) const {
        const std::size_t n = m_entries.size();
        if (index < n && m_entries[index].first == index) return index;
        if (n == 0 || m_entries.back().first < index) return n;
        return static_cast<std::size_t>(
            std::lower_bound(m_entries.begin(), m_entries.end(), index,
                             [](const value_type& entry, SoundIndex key) { return entry.first < key; }) -
            m_entries.begin());
    }

    std::vector<value_type> m_entries;
};

}  // namespace hx
