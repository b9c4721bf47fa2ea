// One sound source of the audio library playing a sample buffer. Each setter
// is one call into the library, made in the order the caller makes them.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/AudioVector.h"
#include "audio/PlayStatus.h"

namespace sf {
class Sound;
}

namespace hx::audio {

class MixReading;
class SampleBuffer;
struct SourceState;

// Counts the calls that may start or stop voices, over every voice given
// the counter: a search that found them all playing need not look again
// until the counter or the mixing clock moves.
struct StartStopCount {
    std::uint64_t calls = 0;
};

class Voice {
public:
    // No buffer, stopped; its plays and stops counted in `count` if given
    // (which must outlive the voice).
    explicit Voice(StartStopCount* count = nullptr);
    ~Voice();  // stops the voice
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Stops the voice and detaches it from its previous buffer first. The
    // voice stops when the handle it was given goes (SampleBuffer).
    void SetBuffer(const SampleBuffer& buffer);
    void SetVolume(float points);  // 0..100
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    void SetRelativeToListener(bool relative);
    void SetAttenuation(float attenuation);  // rolloff factor
    void SetMinDistance(float distance);     // reference distance
    void SetPosition(AudioVector position);
    void Play();
    void Stop();

    PlayStatus Status() const;
    bool IsPlaying() const { return Status() == PlayStatus::Playing; }
    // The same answer, asking the audio library only when it may differ
    // from what the voice last showed: not for a voice that a call of ours
    // stopped (or that was found stopped) and that has not been played
    // since, nor for one found playing at the same reading of the mixing
    // clock (see MixClock). A search over many voices asks few of them.
    bool IsPlaying(MixReading& now);
    // The buffer last set, or null when none was set or it has been destroyed.
    const SampleBuffer* Buffer() const;

private:
    friend SourceState ReadSource(const Voice& voice);
    friend class SampleBuffer;
    void ReleaseBuffer();  // stops, and leaves the handle's list of voices
    void LeaveBuffer();

    // What the voice was last seen to do: stopped stays stopped until a
    // play; playing holds while the mixing clock reads m_playingAt.
    enum class Seen : std::uint8_t { Nothing, Stopped, Playing };
    void Saw(Seen seen);  // after a call that may start or stop the voice

    std::unique_ptr<sf::Sound> m_sound;
    Seen m_seen = Seen::Stopped;  // a new source has never played
    std::int64_t m_playingAt = 0;
    StartStopCount* m_startStopCount = nullptr;
    const SampleBuffer* m_buffer = nullptr;
    Voice* m_previousOnBuffer = nullptr;  // the other voices given m_buffer
    Voice* m_nextOnBuffer = nullptr;
    unsigned m_source = 0;  // the OpenAL source under m_sound, for the read-back
};

}  // namespace hx::audio
