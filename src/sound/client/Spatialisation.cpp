// Once per frame: the listener follows the player, attached voices follow
// their entities, ended attached voices are dropped, master and music volume
// follow the console variables.
#include <SFML/Audio/Listener.hpp>

#include "sound/client/AudioSpace.h"
#include "sound/client/ClientHost.h"
#include "sound/client/SoundSystemClient.h"

namespace hx {

void CSoundSystemClient::Update(float px, float py, float pz, float fx, float fy, float fz, float,
                                float, float, int local) {
    listenerOrigin[0] = px;
    listenerOrigin[1] = py;
    listenerOrigin[2] = pz;
    localEntity = local;
    if (!initialised) return;

    sf::Listener::setPosition(client::ToAudioPoint(px, py, pz));
    sf::Listener::setDirection(client::ToAudioDirection(fx, fy, fz));
    sf::Listener::setUpVector(client::ListenerUp());

    UpdateAttachedVoices();

    sf::Listener::setGlobalVolume(
        client::VolumePoints(client::ConsoleVariableValue(client::g_VolumeVariable)));

    float musicTarget =
        client::VolumePoints(client::ConsoleVariableValue(client::g_SuitVolumeVariable));
    for (int track = 0; track < kMusicTracks; ++track) FadeStep(track, musicTarget);
}

void CSoundSystemClient::UpdateAttachedVoices() {
    if (!initialised || playingVoices.empty()) return;
    // Before the player exists the host has no record: voices still follow
    // their entities, but keep their volume, as there is nothing to compare.
    const void* player = client::LocalPlayerRecord();
    float now = client::HostTime();

    for (auto it = playingVoices.begin(); it != playingVoices.end();) {
        bool slotValid = it->voice >= 0 && it->voice < static_cast<int>(voicePool.size());
        Voice* voice = slotValid ? voicePool[static_cast<std::size_t>(it->voice)].get() : nullptr;
        // A voice taken by a later start (or rebuilt by HUD_Init) had ended: it
        // counts as not playing, and the other sound it now plays is left alone.
        bool owned = voice && voice->start == it->start;
        if (!voice ||
            ((!owned || voice->getStatus() != sf::SoundSource::Playing) && now > it->startTime)) {
            it = playingVoices.erase(it);
            continue;
        }
        if (!owned) {
            ++it;
            continue;
        }
        const void* record = client::EntityRecord(it->entity);
        if (record) {
            // Voices that play relative to the listener stay at the listener.
            if (!it->relative) {
                host::Origin origin = host::EntityOrigin(record);
                voice->setPosition(client::ToAudioPoint(origin.x, origin.y, origin.z));
            }
            if (player) {
                bool audible =
                    host::EntityCompareValue(record) == host::EntityCompareValue(player);
                float volume = audible ? static_cast<float>(it->volume) : 0.0f;
                if (volume != it->appliedVolume) {
                    voice->setVolume(volume);
                    it->appliedVolume = volume;
                }
            }
        }
        ++it;
    }
}

}  // namespace hx
