/*
 * Resolves a relative path component by component, looking each one up in a lower-cased listing of
 * the directory reached so far and appending the name as it stands on disk. Listings stay cached
 * for the object's life, so later changes on disk go unseen. A directory that cannot be opened is
 * cached as empty, which makes Find return "".
 */
#include "PathCase.h"

#include <cctype>
#include <filesystem>

#include "PathText.h"

namespace hxhost {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const std::map<std::string, std::string>& PathCase::Listing(const std::string& directory) {
    auto [it, inserted] = m_listings.try_emplace(directory);
    if (!inserted) return it->second;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(PathOf(directory), ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = TextOf(entry->path().filename());
        // Of two names that differ only in case, the first enumerated is kept, and that order is
        // unspecified.
        it->second.try_emplace(Lower(name), name);
    }
    return it->second;
}

std::string PathCase::Find(const std::string& root, const std::string& relative) {
    std::string found = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        // Doubled, leading and trailing slashes add nothing: "a//b" walks as a, then b.
        if (part.empty()) continue;
        const auto& listing = Listing(found);
        auto it = listing.find(Lower(part));
        if (it == listing.end()) return "";
        found += "/" + it->second;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(found), ec) ? found : "";
}

}  // namespace hxhost
