// Decoded 16-bit samples ready for a voice to play. Copies are deep (their
// own samples and their own buffer in the audio library). Destroying a buffer
// detaches it from every voice still using it, and those voices stop.
#pragma once

#include <cstdint>
#include <memory>

namespace sf {
class SoundBuffer;
}

namespace hx::audio {

class SampleBuffer {
public:
    SampleBuffer();
    SampleBuffer(const SampleBuffer& other);
    SampleBuffer& operator=(const SampleBuffer& other);
    ~SampleBuffer();

    // Interleaved samples: count is the total over all channels. False (and
    // the buffer unchanged) when the audio library refuses them.
    bool LoadFromSamples(const std::int16_t* samples, std::uint64_t count, unsigned channels,
                         unsigned sampleRate);

    // The audio library's own load of a whole file (it reports failures on
    // its own error output); false leaves the buffer unchanged.
    bool LoadFromFile(const char* path);

    const std::int16_t* Samples() const;
    std::uint64_t SampleCount() const;
    unsigned ChannelCount() const;
    unsigned SampleRate() const;

private:
    friend class Voice;
    std::unique_ptr<sf::SoundBuffer> m_buffer;  // never null
};

}  // namespace hx::audio
