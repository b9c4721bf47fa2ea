#include "support/MemoryFileSystem.h"

#include <cstring>

#include "keyvalues/IncludeChain.h"

namespace hxfuzz {

std::pair<std::string, std::string>* MemoryFileSystem::Entry(const char* path) {
    if (!path) return nullptr;
    // The names held are all different paths (Set keeps them so), so a
    // byte-equal one is the answer; most opens name a file as it was set.
    for (auto& entry : m_files)
        if (entry.first == path) return &entry;
    for (auto& entry : m_files)
        if (hx::SameFilePath(entry.first.c_str(), path)) return &entry;
    return nullptr;
}

void MemoryFileSystem::Set(const std::string& path, std::string contents) {
    // One file per path: another spelling of a path held replaces its file.
    if (auto* entry = Entry(path.c_str())) {
        entry->first = path;
        entry->second = std::move(contents);
        return;
    }
    m_files.emplace_back(path, std::move(contents));
}

const std::string* MemoryFileSystem::Find(const char* path) {
    auto* entry = Entry(path);
    return entry ? &entry->second : nullptr;
}

void* MemoryFileSystem::Open(const char* path, const char* mode, const char*) {
    const std::string* contents = Find(path);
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
    std::size_t n = static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
    std::memcpy(dest, handle->contents->data() + handle->position, n);
    handle->position += n;
    return static_cast<int>(n);
}

}  // namespace hxfuzz
