#include "audio/SampleBuffer.h"

#include <SFML/Audio/SoundBuffer.hpp>

#include "audio/FileStream.h"
#include "audio/Voice.h"
#include "platform/Files.h"

namespace hx::audio {

SampleBuffer::SampleBuffer()
    : m_buffer(std::make_shared<sf::SoundBuffer>()), m_channelCount(m_buffer->getChannelCount()) {}

SampleBuffer::SampleBuffer(const SampleBuffer& other)
    : m_buffer(other.m_buffer), m_channelCount(other.m_channelCount) {}

SampleBuffer& SampleBuffer::operator=(const SampleBuffer& other) {
    if (this != &other) Replace(other.m_buffer);
    return *this;
}

SampleBuffer::~SampleBuffer() { ReleaseVoices(); }

// As the audio library does when a buffer is destroyed: each voice stops and
// is left without a buffer.
void SampleBuffer::ReleaseVoices() {
    while (m_voices) m_voices->ReleaseBuffer();
}

void SampleBuffer::Replace(std::shared_ptr<const sf::SoundBuffer> buffer) {
    ReleaseVoices();
    m_buffer = std::move(buffer);
    m_channelCount = m_buffer->getChannelCount();
}

bool SampleBuffer::LoadFromSamples(const std::int16_t* samples, std::uint64_t count,
                                   unsigned channels, unsigned sampleRate) {
    auto loaded = std::make_shared<sf::SoundBuffer>();
    if (!loaded->loadFromSamples(samples, count, channels, sampleRate)) return false;
    Replace(std::move(loaded));
    return true;
}

bool SampleBuffer::LoadFromFile(const char* path) {
    auto loaded = std::make_shared<sf::SoundBuffer>();
    if (platform::OpensAsGiven(path)) {
        if (!loaded->loadFromFile(path)) return false;
    } else {
        const std::unique_ptr<FileStream> stream = FileStream::Open(path);
        if (!stream || !loaded->loadFromStream(*stream)) return false;
    }
    Replace(std::move(loaded));
    return true;
}

const std::int16_t* SampleBuffer::Samples() const { return m_buffer->getSamples(); }
std::uint64_t SampleBuffer::SampleCount() const { return m_buffer->getSampleCount(); }
unsigned SampleBuffer::SampleRate() const { return m_buffer->getSampleRate(); }

}  // namespace hx::audio
