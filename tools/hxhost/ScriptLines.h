// Lines of the game's script files for hxhost check: the load report gives
// byte offsets, people read lines. Each file is read once, when first asked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hxhost {

// How a file's first bytes say it is encoded.
enum class TextMark { None, Utf8Bom, Utf16 };

class ScriptLines {
public:
    explicit ScriptLines(std::string gameDirectory) : m_game(std::move(gameDirectory)) {}

    // The line (from 1) of a byte offset in path (as the game names it);
    // 0 when the offset is unknown (negative) or the file cannot be read.
    int Line(const std::string& path, int offset);
    // True when offset lies at the end of the text the parser read (the file
    // up to its first zero byte), where an error means the data ran out.
    bool AtEnd(const std::string& path, int offset);
    TextMark Mark(const std::string& path);
    // The value token that follows offset (just after a key's name), as
    // written: quotes removed, escapes kept; "" when there is none.
    std::string ValueAfter(const std::string& path, int offset);
    // The name token that ends at offset, as written ("" when none).
    std::string NameBefore(const std::string& path, int offset);
    // The byte just before offset (0 when there is none).
    char ByteBefore(const std::string& path, int offset);

private:
    struct Text {
        bool read = false;
        std::vector<int> lineStarts;  // offset of every line's first byte
        int parsedSize = 0;           // bytes up to the first zero byte
        TextMark mark = TextMark::None;
        int skipped = 0;              // bytes before the text the parser read (a byte-order mark)
        std::string bytes;
    };
    Text& Get(const std::string& path);

    std::string m_game;
    std::map<std::string, Text> m_texts;
};

}  // namespace hxhost
