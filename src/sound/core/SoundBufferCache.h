// Decoded samples by full path, for the life of the module: each clip file is
// decoded once however often the scripts name it or are reloaded, and every
// clip of it holds a handle on the same samples. Paths are
// compared byte for byte, so two spellings of one file are two entries. An
// entry is never replaced: a file changed on disk keeps its first samples.
// Hashed rather than ordered: every clip reference looks its path up, and
// paths under one game directory share long prefixes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audio/SampleBuffer.h"
#include "hostlink/ModuleObject.h"

namespace hx {

class SoundBufferCache {
public:
    const audio::SampleBuffer* Find(std::string_view fullPath) const {
        auto it = m_buffers.find(fullPath);
        return it == m_buffers.end() ? nullptr : &it->second;
    }
    // Keeps a handle on buffer's samples; an existing entry stays as it is.
    void Insert(std::string_view fullPath, const audio::SampleBuffer& buffer) {
        if (!Find(fullPath)) m_buffers.try_emplace(std::string(fullPath), buffer);
    }
    std::size_t Size() const { return m_buffers.size(); }

private:
    // Looked up by a path formatted on the stack, without making a string.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const noexcept {
            return std::hash<std::string_view>()(path);
        }
    };
    std::unordered_map<std::string, audio::SampleBuffer, PathHash, std::equal_to<>> m_buffers;
};

// Constructed at module load, after the service registrations and before the
// client sound system; destroyed at unload after it.
extern ModuleObject<SoundBufferCache> g_SoundBufferCache;

}  // namespace hx
