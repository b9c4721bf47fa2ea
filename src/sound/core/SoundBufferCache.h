// Decoded samples by full path, for the life of the module: each clip file is
// decoded once however often the scripts name it or are reloaded.
#pragma once

#include <SFML/Audio/SoundBuffer.hpp>

#include <map>
#include <string>

#include "frame/ModuleObject.h"

namespace hx {

class SoundBufferCache {
public:
    const sf::SoundBuffer* Find(const std::string& fullPath) const {
        auto it = buffers_.find(fullPath);
        return it == buffers_.end() ? nullptr : &it->second;
    }
    void Insert(const std::string& fullPath, const sf::SoundBuffer& buffer) {
        buffers_.emplace(fullPath, buffer);
    }
    std::size_t Size() const { return buffers_.size(); }

private:
    std::map<std::string, sf::SoundBuffer> buffers_;
};

extern ModuleObject<SoundBufferCache> g_SoundBufferCache;

}  // namespace hx
