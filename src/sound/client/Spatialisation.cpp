// Once per frame: the listener follows the player, attached voices follow
// their entities, ended attached voices are dropped, master and music volume
// follow the console variables.
#include "audio/Device.h"
#include "sound/client/AudioSpace.h"
#include "sound/client/ClientHost.h"
#include "sound/client/SoundSystemClient.h"

namespace hx {

void CSoundSystemClient::Update(float px, float py, float pz, float fx, float fy, float fz, float,
                                float, float, int local) {
    // A position that is not finite keeps the last one that was, for the far
    // test as for the audio library (which would place every voice at the
    // listener at full level).
    if (client::IsFinite(px, py, pz)) {
        m_listenerOrigin[0] = px;
        m_listenerOrigin[1] = py;
        m_listenerOrigin[2] = pz;
    }
    m_localEntity = local;
    // A forward that is zero or not finite keeps the last orientation.
    m_listenerOrientation.Aim(fx, fy, fz);
    if (!m_initialised) return;

    audio::SetListenerPosition(
        client::ToAudioPoint(m_listenerOrigin[0], m_listenerOrigin[1], m_listenerOrigin[2]));
    audio::SetListenerDirection(m_listenerOrientation.Forward());
    audio::SetListenerUp(m_listenerOrientation.Up());

    UpdateAttachedVoices();

    audio::SetGlobalVolume(
        client::VolumePoints(client::ConsoleVariableValue(client::g_VolumeVariable)));

    float musicTarget =
        client::VolumePoints(client::ConsoleVariableValue(client::g_SuitVolumeVariable));
    for (int track = 0; track < kMusicTracks; ++track) m_music.FadeStep(track, musicTarget);
}

void CSoundSystemClient::UpdateAttachedVoices() {
    if (!m_initialised || m_playingVoices.empty()) return;
    // Before the player exists the host has no record: voices still follow
    // their entities, but keep their volume, as there is nothing to compare.
    const void* player = client::LocalPlayerRecord();
    float now = client::HostTime();
    // One reading of the mixing clock for the pass: a voice seen playing
    // since the device last mixed is not asked again.
    audio::MixReading mixed(m_voicePool.Clock());

    for (auto it = m_playingVoices.begin(); it != m_playingVoices.end();) {
        audio::Voice* voice = m_voicePool.Contains(it->voice) ? &m_voicePool.At(it->voice) : nullptr;
        // A voice taken by a later start (or rebuilt by HUD_Init) had ended: it
        // counts as not playing, and the other sound it now plays is left alone.
        bool owned = voice && m_voicePool.Owns(it->voice, it->start);
        if (!voice || ((!owned || !voice->IsPlaying(mixed)) && now > it->startTime)) {
            it = m_playingVoices.erase(it);
            continue;
        }
        if (!owned) {
            ++it;
            continue;
        }
        const void* record = client::EntityRecord(it->entity);
        if (record) {
            // Voices that play relative to the listener stay at the listener.
            // An origin that is not finite leaves the voice where it was.
            host::Origin origin = host::EntityOrigin(record);
            if (!it->relative && client::IsFinite(origin.x, origin.y, origin.z))
                voice->SetPosition(client::ToAudioPoint(origin.x, origin.y, origin.z));
            if (player) {
                bool audible =
                    host::EntityCompareValue(record) == host::EntityCompareValue(player);
                float volume = audible ? static_cast<float>(it->volume) : 0.0f;
                if (volume != it->appliedVolume) {
                    voice->SetVolume(volume);
                    it->appliedVolume = volume;
                }
            }
        }
        ++it;
    }
}

}  // namespace hx
