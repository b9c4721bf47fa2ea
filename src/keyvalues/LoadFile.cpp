// Reading a whole key-values file through the host file system.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"

namespace hx {

bool KeyValues::LoadFile(const char* path) { return LoadFile(path, ParseOptions{}); }

bool KeyValues::LoadFile(const char* path, const ParseOptions& options) {
    ParseState state(options);
    return LoadFile(path, state);
}

bool KeyValues::LoadFile(const char* path, ParseState& state) {
    void* file = fs::OpenFile(path);
    if (!file) return false;
    unsigned int size = fs::FileSize(file);
    // The text buffer counts in 32-bit signed offsets.
    if (size >= static_cast<unsigned int>(INT_MAX)) {
        fs::CloseFile(file);
        return false;
    }
    char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (!bytes) {
        fs::CloseFile(file);
        return false;
    }
    int read = fs::ReadFromFile(bytes, static_cast<int>(size), file);
    // A short read ends the text where the bytes end.
    std::size_t valid = read >= 0 && static_cast<unsigned int>(read) < size
                            ? static_cast<std::size_t>(read)
                            : static_cast<std::size_t>(size);
    bytes[valid] = '\0';
    fs::CloseFile(file);

    // Editors save "UTF-8 with BOM": a mark is never meant as text, and read
    // as text it would become the first name and break the whole file.
    const char* text = bytes;
    if (valid >= sizeof kUtf8ByteOrderMark - 1 &&
        std::memcmp(text, kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark - 1) == 0)
        text += sizeof kUtf8ByteOrderMark - 1;
    // The text ends at the first 0 byte.
    TextBuffer buffer(text, static_cast<int>(std::strlen(text)));
    bool result = LoadFromBuffer(path, buffer, state);
    std::free(bytes);
    return result;
}

}  // namespace hx
