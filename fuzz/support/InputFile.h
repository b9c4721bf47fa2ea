// A fuzz input held as a file in memory (a memfd), for code that reads a path:
// each input replaces the file's contents, and Path() names it through /proc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hxfuzz {

class InputFile {
public:
    explicit InputFile(const char* name);  // aborts when no memfd can be made
    void Write(const std::uint8_t* data, std::size_t size);  // aborts on failure
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace hxfuzz
