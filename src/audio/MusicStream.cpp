#include "audio/MusicStream.h"

#include <SFML/Audio/Music.hpp>

#include "audio/OpenGuard.h"

namespace hx::audio {

MusicStream::MusicStream() : m_music(std::make_unique<sf::Music>()) {}
MusicStream::~MusicStream() = default;

bool MusicStream::OpenFromFile(const char* path) { return AudioLibraryMayOpen(path) && m_music->openFromFile(path); }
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
