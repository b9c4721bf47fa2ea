#include "audio/Voice.h"

#include <AL/al.h>
#include <SFML/Audio/Sound.hpp>

#include "audio/MixClock.h"
#include "audio/SampleBuffer.h"

namespace hx::audio {

namespace {

// The audio library keeps a sound's OpenAL source in a protected member and
// offers no getter. A pointer to that member, formed through a derived type
// that is never instantiated, reads it without subclassing the sound itself.
// This is the only place that knows the library's internals; a library
// without such a member (SFML 3) implements the read-back from its getters.
struct SourceOf : sf::Sound {
    static unsigned Get(const sf::Sound& sound) { return sound.*(&SourceOf::m_source); }
};

}  // namespace

Voice::Voice(StartStopCount* count)
    : m_sound(std::make_unique<sf::Sound>()), m_startStopCount(count), m_source(SourceOf::Get(*m_sound)) {}

Voice::~Voice() { LeaveBuffer(); }

void Voice::LeaveBuffer() {
    if (!m_buffer) return;
    if (m_previousOnBuffer)
        m_previousOnBuffer->m_nextOnBuffer = m_nextOnBuffer;
    else
        m_buffer->m_voices = m_nextOnBuffer;
    if (m_nextOnBuffer) m_nextOnBuffer->m_previousOnBuffer = m_previousOnBuffer;
    m_previousOnBuffer = m_nextOnBuffer = nullptr;
    m_buffer = nullptr;
}

void Voice::SetBuffer(const SampleBuffer& buffer) {
    // Stopped first when it had a buffer, as the audio library's sounds are:
    // OpenAL changes no buffer under a playing source.
    if (m_buffer) m_sound->stop();
    LeaveBuffer();
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(buffer.Name()));
    Saw(Seen::Nothing);
    m_buffer = &buffer;
    m_nextOnBuffer = buffer.m_voices;
    if (m_nextOnBuffer) m_nextOnBuffer->m_previousOnBuffer = this;
    buffer.m_voices = this;
}

// As the audio library does when a buffer is destroyed.
void Voice::ReleaseBuffer() {
    m_sound->stop();
    alSourcei(m_source, AL_BUFFER, 0);
    Saw(Seen::Stopped);
    LeaveBuffer();
}

void Voice::SetVolume(float points) { m_sound->setVolume(points); }
void Voice::SetPitch(float pitch) { m_sound->setPitch(pitch); }
void Voice::SetLoop(bool loop) { m_sound->setLoop(loop); }
void Voice::SetRelativeToListener(bool relative) { m_sound->setRelativeToListener(relative); }
void Voice::SetAttenuation(float attenuation) { m_sound->setAttenuation(attenuation); }
void Voice::SetMinDistance(float distance) { m_sound->setMinDistance(distance); }
void Voice::SetPosition(AudioVector p) { m_sound->setPosition(p.x, p.y, p.z); }
// A play may end at once (a voice without samples, a disconnected device):
// the next look asks.
void Voice::Play() {
    m_sound->play();
    Saw(Seen::Nothing);
}

void Voice::Stop() {
    m_sound->stop();
    Saw(Seen::Stopped);
}

PlayStatus Voice::Status() const {
    switch (m_sound->getStatus()) {
        case sf::SoundSource::Playing: return PlayStatus::Playing;
        case sf::SoundSource::Paused: return PlayStatus::Paused;
        default: return PlayStatus::Stopped;
    }
}

void Voice::Saw(Seen seen) {
    m_seen = seen;
    if (m_startStopCount) ++m_startStopCount->calls;
}

bool Voice::IsPlaying(MixReading& now) {
    if (m_seen == Seen::Stopped) return false;
    if (m_seen == Seen::Playing && now.StillAt(m_playingAt)) return true;
    // The mark is a reading from before the question: a voice found playing
    // after it has not ended while the clock still reads the same.
    const std::optional<std::int64_t> mark = now.Before();
    switch (Status()) {
        case PlayStatus::Playing:
            if (mark) {
                m_seen = Seen::Playing;
                m_playingAt = *mark;
            } else {
                m_seen = Seen::Nothing;
            }
            return true;
        case PlayStatus::Stopped: m_seen = Seen::Stopped; return false;
        case PlayStatus::Paused: break;
    }
    m_seen = Seen::Nothing;
    return false;
}

// A handle that goes releases its voices, so the pointer kept here is the
// live handle or null.
const SampleBuffer* Voice::Buffer() const { return m_buffer; }

}  // namespace hx::audio
