#include "audio/SampleBuffer.h"

#include <AL/al.h>
#include <SFML/Audio/AlResource.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include "audio/FileStream.h"
#include <climits>
#include <new>

#include "audio/Voice.h"
#include "platform/Files.h"

namespace hx::audio {

namespace {

// OpenAL Soft's buffer storage that can be mapped for reading: the samples
// stay as given, one copy, and can still be read back. Where the extension
// is missing, plain buffer data (no read-back).
// Persistent, so that a buffer a voice holds can be read too.
using Bits = unsigned int;
using StorageFn = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, Bits);
using MapFn = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, Bits);
using UnmapFn = void(AL_APIENTRY*)(ALuint);
constexpr Bits kMapRead = 0x1 | 0x4;  // AL_MAP_READ_BIT_SOFT | AL_MAP_PERSISTENT_BIT_SOFT

// The OpenAL formats of 16-bit samples by channel count, as the audio
// library chooses them; 0 where OpenAL has none.
ALenum Format16(unsigned channels) {
    switch (channels) {
        case 1: return AL_FORMAT_MONO16;
        case 2: return AL_FORMAT_STEREO16;
        case 4: return alGetEnumValue("AL_FORMAT_QUAD16");
        case 6: return alGetEnumValue("AL_FORMAT_51CHN16");
        case 7: return alGetEnumValue("AL_FORMAT_61CHN16");
        case 8: return alGetEnumValue("AL_FORMAT_71CHN16");
        default: return 0;
    }
}

}  // namespace

// One OpenAL buffer; keeps the audio device open while it lives, as every
// object of the audio library does.
struct HeldSamples : sf::AlResource {
    HeldSamples() = default;
    HeldSamples(const HeldSamples&) = delete;
    HeldSamples& operator=(const HeldSamples&) = delete;
    ~HeldSamples() {
        if (name) alDeleteBuffers(1, &name);
    }
    ALuint name = 0;
    std::uint64_t sampleCount = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    bool readable = false;
};

SampleBuffer::SampleBuffer() : m_held(std::make_shared<HeldSamples>()) {}

SampleBuffer::SampleBuffer(const SampleBuffer& other) : m_held(other.m_held), m_channelCount(other.m_channelCount) {}

SampleBuffer& SampleBuffer::operator=(const SampleBuffer& other) {
    if (this != &other) Replace(other.m_held);
    return *this;
}

// Voices keep a raw pointer to this handle, which would dangle if they were not released here.
SampleBuffer::~SampleBuffer() { ReleaseVoices(); }

// As the audio library does when a buffer is destroyed: each voice stops and
// is left without a buffer.
void SampleBuffer::ReleaseVoices() {
    while (m_voices) m_voices->ReleaseBuffer();
}

void SampleBuffer::Replace(std::shared_ptr<const HeldSamples> held) {
    ReleaseVoices();
    m_held = std::move(held);
    m_channelCount = m_held->channels;
}

bool SampleBuffer::LoadFromSamples(const std::int16_t* samples, std::uint64_t count, unsigned channels,
                                   unsigned sampleRate) {
    if (!samples || count == 0 || channels == 0 || sampleRate == 0) return false;
    auto held = std::make_shared<HeldSamples>();
    const ALenum format = Format16(channels);
    // Refused in the audio library's own words.
    if (format == 0) return sf::SoundBuffer().loadFromSamples(samples, count, channels, sampleRate);
    const std::uint64_t bytes = count * sizeof(std::int16_t);
    if (count % channels != 0 || bytes > static_cast<std::uint64_t>(INT_MAX) || sampleRate > INT_MAX) return false;

    alGetError();  // OpenAL keeps one error: what an earlier call left
    alGenBuffers(1, &held->name);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        held->name = 0;
        if (error == AL_OUT_OF_MEMORY) throw std::bad_alloc();
        return false;  // no device
    }
    static const auto storage = reinterpret_cast<StorageFn>(alGetProcAddress("alBufferStorageSOFT"));
    if (storage)
        storage(held->name, format, samples, static_cast<ALsizei>(bytes), static_cast<ALsizei>(sampleRate), kMapRead);
    else
        alBufferData(held->name, format, samples, static_cast<ALsizei>(bytes), static_cast<ALsizei>(sampleRate));
    // Judged by what the buffer holds: OpenAL keeps one error for every
    // thread, so another thread's call may have taken ours.
    const ALenum error = alGetError();
    ALint stored = 0;
    alGetBufferi(held->name, AL_SIZE, &stored);
    if (static_cast<std::uint64_t>(stored) != bytes) {
        if (error == AL_OUT_OF_MEMORY) throw std::bad_alloc();
        return false;
    }
    held->sampleCount = count;
    held->channels = channels;
    held->rate = sampleRate;
    held->readable = storage != nullptr;
    Replace(std::move(held));
    return true;
}

bool SampleBuffer::LoadFromFile(const char* path) {
    sf::SoundBuffer whole;
    if (platform::OpensAsGiven(path)) {
        if (!whole.loadFromFile(path)) return false;
    } else {
        const std::unique_ptr<FileStream> stream = FileStream::Open(path);
        if (!stream || !whole.loadFromStream(*stream)) return false;
    }
    return LoadFromSamples(whole.getSamples(), whole.getSampleCount(), whole.getChannelCount(),
                           whole.getSampleRate());
}

std::vector<std::int16_t> SampleBuffer::Samples() const {
    static const auto map = reinterpret_cast<MapFn>(alGetProcAddress("alMapBufferSOFT"));
    static const auto unmap = reinterpret_cast<UnmapFn>(alGetProcAddress("alUnmapBufferSOFT"));
    std::vector<std::int16_t> samples;
    if (!m_held->readable || !map || !unmap) return samples;
    const ALsizei bytes = static_cast<ALsizei>(m_held->sampleCount * sizeof(std::int16_t));
    if (const auto* data = static_cast<const std::int16_t*>(map(m_held->name, 0, bytes, kMapRead))) {
        samples.assign(data, data + m_held->sampleCount);
        unmap(m_held->name);
    }
    return samples;
}

std::uint64_t SampleBuffer::SampleCount() const { return m_held->sampleCount; }
unsigned SampleBuffer::SampleRate() const { return m_held->rate; }
unsigned SampleBuffer::Name() const { return m_held->name; }

}  // namespace hx::audio
