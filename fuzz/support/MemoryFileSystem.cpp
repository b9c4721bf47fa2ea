/*
 * Serves reads from strings kept in a list: Open finds an entry and returns a heap Handle holding
 * a pointer to its text and a position, Read advances that position, and Close frees the Handle.
 * The text is not copied, so handles must be closed before Set replaces it or grows the list.
 */
#include "support/MemoryFileSystem.h"

#include <cstring>

#include "keyvalues/IncludeChain.h"

namespace hxfuzz {

void MemoryFileSystem::Set(const std::string& path, std::string contents) {
    for (auto& [name, text] : m_files) {
        if (name == path) {
            text = std::move(contents);
            return;
        }
    }
    m_files.emplace_back(path, std::move(contents));
}

const std::string* MemoryFileSystem::Find(const char* path) const {
    if (!path) return nullptr;
    for (const auto& [name, text] : m_files)
        if (hx::SameFilePath(name.c_str(), path)) return &text;
    return nullptr;
}

void* MemoryFileSystem::Open(const char* path, const char* mode, const char*) {
    const std::string* contents = Find(path);
    // Any mode but exactly "rb" fails just as an unknown path does.
    if (!contents || !mode || std::strcmp(mode, "rb") != 0) return nullptr;
    ++m_opens;
    ++m_openHandles;
    return new Handle{contents, 0};
}

void MemoryFileSystem::Close(void* file) {
    if (!file) return;
    --m_openHandles;
    delete static_cast<Handle*>(file);
}

unsigned int MemoryFileSystem::Size(void* file) {
    return file ? static_cast<unsigned int>(static_cast<Handle*>(file)->contents->size()) : 0;
}

int MemoryFileSystem::Read(void* dest, int count, void* file) {
    if (!file || count <= 0) return 0;
    auto* handle = static_cast<Handle*>(file);
    std::size_t left = handle->contents->size() - handle->position;
    // The position never passes the size, so left cannot wrap; with 10 bytes left, a count of 16
    // copies 10.
    std::size_t n = static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
    std::memcpy(dest, handle->contents->data() + handle->position, n);
    handle->position += n;
    return static_cast<int>(n);
}

}  // namespace hxfuzz
