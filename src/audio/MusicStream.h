// A music file streamed from disk by the audio library (on a thread of its
// own, which guards its own state).
#pragma once

#include <memory>

#include "audio/PlayStatus.h"

namespace sf {
class Music;
}

namespace hx::audio {

class FileStream;

class MusicStream {
public:
    MusicStream();
    ~MusicStream();  // stops the stream
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Stops what played first; false when the library cannot read the file.
    bool OpenFromFile(const char* path);
    void SetLoop(bool loop);
    bool Loop() const;
    void SetVolume(float points);  // 0..100
    float Volume() const;
    void Play();
    void Stop();
    PlayStatus Status() const;
    bool IsPlaying() const { return Status() == PlayStatus::Playing; }

private:
    // Declared first: the music that streams from it stops before it goes.
    std::unique_ptr<FileStream> m_stream;
    std::unique_ptr<sf::Music> m_music;
};

}  // namespace hx::audio
