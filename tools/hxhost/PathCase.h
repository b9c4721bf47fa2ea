// Finding a file whose name differs only in letter case, as a mod made on a
// system that ignores case often has. Directory listings are read once each.
#pragma once

#include <map>
#include <string>

namespace hxhost {

class PathCase {
public:
    // The existing path under root that equals relative when letter case is
    // ignored (components separated by "/"), or "" when there is none.
    std::string Find(const std::string& root, const std::string& relative);

private:
    // Lower-cased name -> name as on disk, per directory.
    const std::map<std::string, std::string>& Listing(const std::string& directory);
    std::map<std::string, std::map<std::string, std::string>> m_listings;
};

}  // namespace hxhost
