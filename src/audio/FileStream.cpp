/*
 * Serves SFML's stream calls from one C file handle, which Open acquires and the destructor
 * closes; reads, seeks and size queries share its position.
 */
#include "audio/FileStream.h"

#include "platform/Files.h"

namespace hx::audio {

std::unique_ptr<FileStream> FileStream::Open(const char* path) {
    std::FILE* file = platform::OpenFile(path, "rb");
    return file ? std::unique_ptr<FileStream>(new FileStream(file)) : nullptr;
}

FileStream::~FileStream() { std::fclose(m_file); }

// A count below size means end of file or a read error.
sf::Int64 FileStream::read(void* data, sf::Int64 size) {
    if (size <= 0) return 0;
    return static_cast<sf::Int64>(std::fread(data, 1, static_cast<std::size_t>(size), m_file));
}

sf::Int64 FileStream::seek(sf::Int64 position) {
    if (position < 0 || fseeko64(m_file, position, SEEK_SET) != 0) return -1;
    return position;
}

sf::Int64 FileStream::tell() { return ftello64(m_file); }

sf::Int64 FileStream::getSize() {
    const sf::Int64 here = ftello64(m_file);
    if (here < 0 || fseeko64(m_file, 0, SEEK_END) != 0) return -1;
    const sf::Int64 size = ftello64(m_file);
    // Without this, the next read would start at the end of the file.
    fseeko64(m_file, here, SEEK_SET);
    return size;
}

}  // namespace hx::audio
