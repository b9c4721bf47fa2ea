// Reading a sound file (WAV, Ogg Vorbis, FLAC) as 16-bit samples, step by
// step, after looking at its header.
#pragma once

#include <cstdint>
#include <memory>

namespace sf {
class InputSoundFile;
}

namespace hx::audio {

class FileStream;

class SoundFileReader {
public:
    SoundFileReader();
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    // False when the audio library cannot read the file (it reports why on
    // its own error output).
    bool Open(const char* path);

    // As the file's header claims them.
    unsigned ChannelCount() const;
    unsigned SampleRate() const;
    std::uint64_t SampleCount() const;  // over all channels

    // Up to maxCount interleaved samples; the number read, 0 at the end.
    std::uint64_t Read(std::int16_t* samples, std::uint64_t maxCount);

private:
    // Declared first: the file that reads through it goes before it.
    std::unique_ptr<FileStream> m_stream;
    std::unique_ptr<sf::InputSoundFile> m_file;
};

}  // namespace hx::audio
