// One voice of the pool: an audio library sound, with a read-only view of
// the OpenAL source under it for tools and tests.
#pragma once

#include <SFML/Audio/Sound.hpp>

#include <cstdint>

namespace hx {

class Voice : public sf::Sound {
public:
    unsigned int Source() const { return m_source; }

    // Which start plays the voice (0: none yet): an attached entry whose
    // voice was taken by a later start has ended and no longer owns it.
    std::uint64_t start = 0;
};

}  // namespace hx
