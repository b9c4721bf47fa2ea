// A host file system that serves a few files from memory, so a fuzz target
// can hand the library scripts (and reach "#include" and "#base") without
// touching the disk.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "HostInterface.h"

namespace hxfuzz {

class MemoryFileSystem final : public hx::host::FileSystemInterface {
public:
    // Paths compare as the parser's include chain compares them ("." and
    // "dir/.." segments dropped, "\" like "/"); setting a path held under
    // another spelling replaces that file.
    // Setting a path again reuses its file's storage: a target sets one file
    // for every input.
    void Set(const std::string& path, std::string_view contents);
    int Opens() const { return m_opens; }
    int OpenHandles() const { return m_openHandles; }

    void Reserved0() override {}
    void Reserved1() override {}
    void Reserved2() override {}
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    bool FileExists(const char* path) override { return Find(path) != nullptr; }
    void Reserved9() override {}
    void* Open(const char* path, const char* mode, const char* pathID) override;
    void Close(void* file) override;
    void Reserved12() override {}
    void Reserved13() override {}
    void Reserved14() override {}
    unsigned int Size(void* file) override;
    void Reserved16() override {}
    void Reserved17() override {}
    void Reserved18() override {}
    void Reserved19() override {}
    void Reserved20() override {}
    int Read(void* dest, int count, void* file) override;

private:
    struct Handle {
        const std::string* contents;
        std::size_t position;
    };
    std::pair<std::string, std::string>* Entry(const char* path);
    const std::string* Find(const char* path);

    std::vector<std::pair<std::string, std::string>> m_files;
    // Paths found to name no file held (fuzzed include names repeat); forgotten
    // when a file is added.
    std::unordered_set<std::string> m_missing;
    int m_opens = 0;
    int m_openHandles = 0;
};

}  // namespace hxfuzz
