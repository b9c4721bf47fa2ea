#include "audio/SampleBuffer.h"

#include <SFML/Audio/SoundBuffer.hpp>

namespace hx::audio {

SampleBuffer::SampleBuffer() : m_buffer(std::make_unique<sf::SoundBuffer>()) {}

SampleBuffer::SampleBuffer(const SampleBuffer& other)
    : m_buffer(std::make_unique<sf::SoundBuffer>(*other.m_buffer)) {}

SampleBuffer& SampleBuffer::operator=(const SampleBuffer& other) {
    if (this != &other) *m_buffer = *other.m_buffer;
    return *this;
}

SampleBuffer::~SampleBuffer() = default;

bool SampleBuffer::LoadFromSamples(const std::int16_t* samples, std::uint64_t count,
                                   unsigned channels, unsigned sampleRate) {
    return m_buffer->loadFromSamples(samples, count, channels, sampleRate);
}

bool SampleBuffer::LoadFromFile(const char* path) { return m_buffer->loadFromFile(path); }

const std::int16_t* SampleBuffer::Samples() const { return m_buffer->getSamples(); }
std::uint64_t SampleBuffer::SampleCount() const { return m_buffer->getSampleCount(); }
unsigned SampleBuffer::ChannelCount() const { return m_buffer->getChannelCount(); }
unsigned SampleBuffer::SampleRate() const { return m_buffer->getSampleRate(); }

}  // namespace hx::audio
