// One loaded clip: its own copy of the decoded samples, and the clip name as
// the script gave it (not the full path).
#pragma once

#include <SFML/Audio/SoundBuffer.hpp>
#include <string>

namespace hx {

struct SoundClip {
    sf::SoundBuffer buffer;
    std::string name;
};

}  // namespace hx
