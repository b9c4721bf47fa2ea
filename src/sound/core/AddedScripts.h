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
        auto [it, inserted] = known_.emplace(path);
        if (inserted) order_.push_back(*it);
        return inserted;
    }
    const std::vector<std::string>& InOrder() const { return order_; }
    void Clear() {
        known_.clear();
        order_.clear();
    }

private:
    std::unordered_set<std::string> known_;
    std::vector<std::string> order_;
};

}  // namespace hx
