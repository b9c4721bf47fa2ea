// A file the audio library reads through its stream interface: for names the
// library cannot open itself (on Windows, names it would read in the wrong
// code page or that are too long for its plain open).
#pragma once

#include <SFML/System/InputStream.hpp>

#include <cstdio>
#include <memory>

namespace hx::audio {

class FileStream final : public sf::InputStream {
public:
    // Null when the file does not open (platform::OpenFile's rules).
    static std::unique_ptr<FileStream> Open(const char* path);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    sf::Int64 read(void* data, sf::Int64 size) override;
    sf::Int64 seek(sf::Int64 position) override;
    sf::Int64 tell() override;
    sf::Int64 getSize() override;

private:
    explicit FileStream(std::FILE* file) : m_file(file) {}
    std::FILE* m_file;
};

}  // namespace hx::audio
