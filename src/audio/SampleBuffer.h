// Decoded 16-bit samples ready for a voice to play. A buffer is a handle:
// copies share one set of samples and one buffer in the audio library, so a
// file named by many clips is held once. Destroying a handle (or loading it
// anew) detaches it from every voice that was given this handle, and those
// voices stop; voices given another handle of the same samples play on.
#pragma once

#include <cstdint>
#include <memory>

namespace sf {
class SoundBuffer;
}

namespace hx::audio {

class Voice;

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
    unsigned ChannelCount() const { return m_channelCount; }
    unsigned SampleRate() const;
    // Stops every voice given this handle and leaves it without a buffer, as
    // destroying the handle does; the handle keeps its samples.
    void StopVoices() { ReleaseVoices(); }
    // True when both handles hold the same samples.
    bool SharesSamplesWith(const SampleBuffer& other) const { return m_buffer == other.m_buffer; }

private:
    friend class Voice;
    void Replace(std::shared_ptr<const sf::SoundBuffer> buffer);
    void ReleaseVoices();

    std::shared_ptr<const sf::SoundBuffer> m_buffer;  // never null
    mutable Voice* m_voices = nullptr;  // given this handle and no other since (linked)
    // Kept here: every play asks for it, and the library asks OpenAL each time.
    unsigned m_channelCount = 0;
};

}  // namespace hx::audio
