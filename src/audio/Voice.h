// One sound source of the audio library playing a sample buffer. Each setter
// is one call into the library, made in the order the caller makes them.
#pragma once

#include <memory>

#include "audio/AudioVector.h"
#include "audio/PlayStatus.h"

namespace sf {
class Sound;
}

namespace hx::audio {

class SampleBuffer;
struct SourceState;

class Voice {
public:
    Voice();   // no buffer, stopped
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
    // The buffer last set, or null when none was set or it has been destroyed.
    const SampleBuffer* Buffer() const;

private:
    friend SourceState ReadSource(const Voice& voice);
    friend class SampleBuffer;
    void ReleaseBuffer();  // stops, and leaves the handle's list of voices
    void LeaveBuffer();

    std::unique_ptr<sf::Sound> m_sound;
    const SampleBuffer* m_buffer = nullptr;
    Voice* m_previousOnBuffer = nullptr;  // the other voices given m_buffer
    Voice* m_nextOnBuffer = nullptr;
    unsigned m_source = 0;  // the OpenAL source under m_sound, for the read-back
};

}  // namespace hx::audio
