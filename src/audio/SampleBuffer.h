// Decoded 16-bit samples ready for a voice to play, held once: in an OpenAL
// buffer, with no copy of them kept beside it. A buffer is a handle: copies
// share that one OpenAL buffer, so a file named by many clips is held once.
// Destroying a handle (or loading it anew) detaches it from every voice that
// was given this handle, and those voices stop; voices given another handle
// of the same samples play on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hx::audio {

class Voice;
struct HeldSamples;

class SampleBuffer {
public:
    SampleBuffer();
    SampleBuffer(const SampleBuffer& other);
    SampleBuffer& operator=(const SampleBuffer& other);
    ~SampleBuffer();

    // Interleaved samples: count is the total over all channels. False (and
    // the buffer unchanged) when the audio library refuses them; it says why
    // on its error output when the channel count is the reason. Throws
    // std::bad_alloc when OpenAL has no memory for them.
    bool LoadFromSamples(const std::int16_t* samples, std::uint64_t count, unsigned channels,
                         unsigned sampleRate);

    // The audio library's own load of a whole file (it reports failures on
    // its own error output); false leaves the buffer unchanged.
    bool LoadFromFile(const char* path);

    // A copy of the samples, read back from OpenAL (for tests and tools:
    // nothing that plays needs it).
    std::vector<std::int16_t> Samples() const;
    std::uint64_t SampleCount() const;
    unsigned ChannelCount() const { return m_channelCount; }
    unsigned SampleRate() const;
    // Stops every voice given this handle and leaves it without a buffer, as
    // destroying the handle does; the handle keeps its samples.
    void StopVoices() { ReleaseVoices(); }
    // True when both handles hold the same samples.
    bool SharesSamplesWith(const SampleBuffer& other) const { return m_held == other.m_held; }

private:
    friend class Voice;
    void Replace(std::shared_ptr<const HeldSamples> held);
    void ReleaseVoices();
    unsigned Name() const;  // the OpenAL buffer, 0 for none

    std::shared_ptr<const HeldSamples> m_held;  // never null
    mutable Voice* m_voices = nullptr;  // given this handle and no other since (linked)
    unsigned m_channelCount = 0;
};

}  // namespace hx::audio
