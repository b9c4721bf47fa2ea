/*
 * Plays music through one sf::Music, which opens the file by path when the platform takes the path
 * as given and otherwise reads it through a FileStream held in m_stream. The other methods pass
 * straight to that object, and Status maps its state to PlayStatus.
 */
#include "audio/MusicStream.h"

#include <SFML/Audio/Music.hpp>

#include "audio/FileStream.h"
#include "audio/OpenGuard.h"
#include "platform/Files.h"

namespace hx::audio {

MusicStream::MusicStream() : m_music(std::make_unique<sf::Music>()) {}
// Defined here because the unique_ptrs need the complete FileStream and sf::Music types to delete
// them.
MusicStream::~MusicStream() = default;

bool MusicStream::OpenFromFile(const char* path) {
    if (!AudioLibraryMayOpen(path)) return false;
    if (platform::OpensAsGiven(path)) return m_music->openFromFile(path);
    std::unique_ptr<FileStream> stream = FileStream::Open(path);
    if (!stream) {
        m_music->stop();  // as a failed open does
        return false;
    }
    // The stream thread reads the file until the next open stops it.
    if (!m_music->openFromStream(*stream)) return false;
    // This destroys the previous FileStream, so it must come after openFromStream, which has
    // stopped the thread reading it.
    m_stream = std::move(stream);
    return true;
}
void MusicStream::SetLoop(bool loop) { m_music->setLoop(loop); }
bool MusicStream::Loop() const { return m_music->getLoop(); }
void MusicStream::SetVolume(float points) { m_music->setVolume(points); }
float MusicStream::Volume() const { return m_music->getVolume(); }
void MusicStream::Play() { m_music->play(); }
void MusicStream::Stop() { m_music->stop(); }

PlayStatus MusicStream::Status() const {
    switch (m_music->getStatus()) {
        case sf::SoundSource::Playing: return PlayStatus::Playing;
        case sf::SoundSource::Paused: return PlayStatus::Paused;
        default: return PlayStatus::Stopped;
    }
}

}  // namespace hx::audio
