/*
 * Reads samples through one sf::InputSoundFile, opened by path or through a FileStream kept in
 * m_stream; the header queries and Read depend on an Open that succeeded.
 */
#include "audio/SoundFileReader.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include "audio/FileStream.h"
#include "audio/OpenGuard.h"
#include "platform/Files.h"

namespace hx::audio {

SoundFileReader::SoundFileReader() : m_file(std::make_unique<sf::InputSoundFile>()) {}
SoundFileReader::~SoundFileReader() = default;

bool SoundFileReader::Open(const char* path) {
    if (!AudioLibraryMayOpen(path)) return false;
    if (platform::OpensAsGiven(path)) return m_file->openFromFile(path);
    std::unique_ptr<FileStream> stream = FileStream::Open(path);
    if (!stream || !m_file->openFromStream(*stream)) return false;
    // Replaced only once m_file has let go of the old stream, since it reads through a stream it
    // does not own.
    m_stream = std::move(stream);
    return true;
}

unsigned SoundFileReader::ChannelCount() const { return m_file->getChannelCount(); }
unsigned SoundFileReader::SampleRate() const { return m_file->getSampleRate(); }
std::uint64_t SoundFileReader::SampleCount() const { return m_file->getSampleCount(); }

// Counts samples, not frames: a maxCount of 4096 on a stereo file yields at most 2048 frames.
std::uint64_t SoundFileReader::Read(std::int16_t* samples, std::uint64_t maxCount) {
    return m_file->read(samples, maxCount);
}

}  // namespace hx::audio
