/*
 * Forwards listener and volume settings to SFML's global state, asks OpenAL directly about the
 * device, and holds the device open through a default-constructed sample buffer.
 */
#include "audio/Device.h"

#include <AL/alc.h>
#include <SFML/Audio/Listener.hpp>
#include <SFML/System/Err.hpp>

#include "audio/SampleBuffer.h"

namespace hx::audio {

void SetListenerPosition(AudioVector p) { sf::Listener::setPosition(p.x, p.y, p.z); }
void SetListenerDirection(AudioVector f) { sf::Listener::setDirection(f.x, f.y, f.z); }
void SetListenerUp(AudioVector u) { sf::Listener::setUpVector(u.x, u.y, u.z); }
void SetGlobalVolume(float points) { sf::Listener::setGlobalVolume(points); }

// Makes no context, so probing leaves the answer of DeviceIsOpen unchanged.
bool CanOpenOutputDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    alcCloseDevice(device);
    return true;
}

bool DeviceIsOpen() { return alcGetCurrentContext() != nullptr; }

std::streambuf* RedirectLibraryMessages(std::streambuf* destination) {
    return sf::err().rdbuf(destination);
}

DeviceHold::DeviceHold() : m_resource(std::make_unique<SampleBuffer>()) {}
// Defaulted here because unique_ptr needs the complete SampleBuffer type to delete it.
DeviceHold::~DeviceHold() = default;

}  // namespace hx::audio
