// The scripts a game module added, each path once, walked in the order of
// adding (both sides must walk alike for their numbering to agree).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace hx {

class AddedScripts {
public:
    // False when the path (compared byte for byte) was already added.
    bool Add(const char* path) {
        if (!path) return false;
        auto [it, inserted] = m_known.emplace(path);
        if (inserted) m_order.push_back(*it);
        return inserted;
    }
    const std::vector<std::string>& InOrder() const { return m_order; }
    void Clear() {
        m_known.clear();
        m_order.clear();
    }

private:
    std::unordered_set<std::string> m_known;
    std::vector<std::string> m_order;
};

}  // namespace hx
