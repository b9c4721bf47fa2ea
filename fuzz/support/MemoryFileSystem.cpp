#include "support/MemoryFileSystem.h"

#include <cstring>

#include "keyvalues/IncludeChain.h"

namespace hxfuzz {
namespace {

constexpr std::size_t kMissingRemembered = 4096;

}  // namespace

std::pair<std::string, std::string>* MemoryFileSystem::Entry(const char* path) {
    if (!path) return nullptr;
    // The names held are all different paths (Set keeps them so), so a
    // byte-equal one is the answer; most opens name a file as it was set.
    for (auto& entry : m_files)
        if (entry.first == path) return &entry;
    if (m_missing.count(path)) return nullptr;
    for (auto& entry : m_files)
        if (hx::SameFilePath(entry.first.c_str(), path)) return &entry;
    if (m_missing.size() >= kMissingRemembered) m_missing.clear();
    m_missing.emplace(path);
    return nullptr;
}

void MemoryFileSystem::Set(const std::string& path, std::string_view contents) {
    // One file per path: another spelling of a path held replaces its file.
    if (auto* entry = Entry(path.c_str())) {
        if (entry->first != path) entry->first = path;
        entry->second.assign(contents);
        return;
    }
    m_files.emplace_back(path, std::string(contents));
    m_missing.clear();
}

const std::string* MemoryFileSystem::Find(const char* path) {
    auto* entry = Entry(path);
    return entry ? &entry->second : nullptr;
}

void* MemoryFileSystem::Open(const char* path, const char* mode, const char*) {
    const std::string* contents = Find(path);
    // Any mode but exactly "rb" fails just as an unknown path does.
    if (!contents || !mode || std::strcmp(mode, "rb") != 0) return nullptr;
    ++m_opens;
    ++m_openHandles;
    // Each open its own block, so a read after the close is caught.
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
