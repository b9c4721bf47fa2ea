// One voice of the pool: an audio library sound, with a read-only view of
// the OpenAL source under it for tools and tests.
#pragma once

#include <SFML/Audio/Sound.hpp>

namespace hx {

class Voice : public sf::Sound {
public:
    unsigned int Source() const { return m_source; }
};

}  // namespace hx
