// Every relative link of the README and of docs/ names a file that exists, so
// a document moved or renamed cannot leave a reader at a dead end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Documents() {
    const fs::path source = hxtest::SourceDir();
    std::vector<fs::path> documents{source / "README.md"};
    for (const auto& entry : fs::recursive_directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md") documents.push_back(entry.path());
    return documents;
}

// The targets of a text's Markdown links and images that point into the tree:
// what stands between "](" and the next ")".
std::vector<std::string> RelativeLinks(const std::string& text) {
    std::vector<std::string> links;
    for (std::size_t open = text.find("]("); open != std::string::npos; open = text.find("](", open + 2)) {
        const std::size_t start = open + 2;
        const std::size_t close = text.find_first_of(") \t\n", start);
        if (close == std::string::npos || text[close] != ')' || close == start) continue;
        const std::string target = text.substr(start, close - start);
        if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
            target.rfind("mailto:", 0) == 0 || target[0] == '#')
            continue;
        links.push_back(target.substr(0, target.find('#')));
    }
    return links;
}

TEST(DocsLinks, EveryRelativeLinkNamesAFileThatExists) {
    std::size_t checked = 0;
    std::string broken;
    for (const fs::path& document : Documents()) {
        std::ifstream in(document, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& target : RelativeLinks(text.str())) {
            ++checked;
            if (!fs::exists(document.parent_path() / target))
                broken += "\n  " + document.lexically_relative(hxtest::SourceDir()).string() + ": " + target;
        }
    }
    EXPECT_TRUE(broken.empty()) << "links to nothing:" << broken;
    // The README alone links to every document: a scan that finds none is broken itself.
    EXPECT_GT(checked, 8u);
}

TEST(DocsLinks, TheScanFindsLinksAndImagesButNotAddressesOrAnchors) {
    const auto links = RelativeLinks(
        "[a](docs/a.md) ![b](images/b.png) [c](https://example.org/c) [d](#d) [e](e.md#part) `x`");
    EXPECT_EQ(links, (std::vector<std::string>{"docs/a.md", "images/b.png", "e.md"}));
}

}  // namespace
