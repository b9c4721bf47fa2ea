/*
 * Runs two music tracks so that a new piece can fade in while the old one fades out. ChooseTrack
 * picks the track, Start opens the file and sets both fade states, and FadeStep, called for each
 * track once per frame, moves the volumes and ends the fades. FadeOutAll only marks the tracks, so
 * the music stops through later FadeStep calls.
 */
#include "sound/client/MusicTracks.h"

#include "audio/SoundFileReader.h"
#include "hostlink/HostConsole.h"
#include "sound/client/ClientHost.h"

namespace hx {

namespace {

constinit MusicTracks g_MusicTracks;

float ClampVolume(float volume) {
    // Written as a negation so that NaN also gives 0.
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 100.0f ? 100.0f : volume;
}

// The music player sizes its stream buffer as sample rate times channels from
// the header, unchecked: a 44-byte WAV claiming 2^31 Hz took gigabytes.
bool HeaderFitsPlayer(const char* path) {
    audio::SoundFileReader file;
    if (!file.Open(path)) return false;
    unsigned channels = file.ChannelCount(), rate = file.SampleRate();
    return channels >= 1 && channels <= kMaxMusicChannels && rate >= 1 &&
           rate <= kMaxMusicSampleRate;
}

}  // namespace

void MusicTracks::ReplacePlayers() {
    // Only the players are replaced; a fade left over from before is reset by FadeStep once it
    // sees that the new player is not playing.
    for (Track& track : m_tracks) {
        track.player.Destroy();
        track.player.Construct();
    }
}

void MusicTracks::DestroyPlayers() {
    for (int track = kMusicTracks - 1; track >= 0; --track) m_tracks[track].player.Destroy();
}

void MusicTracks::StopPlayers() {
    for (Track& track : m_tracks) {
        if (audio::MusicStream* player = track.player.Pointer()) player->Stop();
        track.goalVolume = 0.0f;
    }
}

int MusicTracks::ChooseTrack() {
    if (!Playing(0)) return 0;
    if (!Playing(1)) return 1;
    m_tracks[0].player.Get().Stop();
    return 0;
}

void MusicTracks::Start(int track, const char* path, bool loop, float goalVolume) {
    audio::MusicStream* player = m_tracks[track].player.Pointer();
    if (!player) return;
    // The header check comes first, so the player never opens a file that fails it.
    if (!HeaderFitsPlayer(path) || !player->OpenFromFile(path)) {
        player->Stop();  // as a failed open does
        ConsolePrint("Couldn't play %s\n", path);
        return;
    }
    int other = 1 - track;
    bool crossFade = Playing(other);
    if (crossFade) {
        m_tracks[other].fade = kFadingOut;
        m_tracks[other].goalVolume = 0.0f;
    }
    Track& state = m_tracks[track];
    state.goalVolume = goalVolume;
    // Set before Play, so that a piece fading in is not heard at full level first.
    player->SetVolume(crossFade ? 0.0f : state.goalVolume);
    state.fade = crossFade ? kFadingIn : kSteady;
    player->SetLoop(loop);
    player->Play();
    ConsolePrint("Playing music %s on track: %i\n", path, track);
}

void MusicTracks::FadeOutAll() {
    for (Track& track : m_tracks) {
        track.goalVolume = 0.0f;
        track.fade = kFadingOut;
    }
}

void MusicTracks::FadeStep(int track, float target) {
    Track& state = m_tracks[track];
    audio::MusicStream* player = state.player.Pointer();
    if (!player) return;
    if (!player->IsPlaying()) {
        if (state.fade != kSteady) state.fade = kSteady;
        // Kept current while idle, so that the first step after a start covers one frame and not
        // the whole silence.
        state.lastUpdate = client::HostTime();
        return;
    }
    float dt = client::HostTime() - state.lastUpdate;
    float volume = player->Volume();
    switch (state.fade) {
        case kSteady:
            if (volume != target) player->SetVolume(target);
            break;
        case kFadingIn:
            // The goal follows the console variable even during the fade.
            state.goalVolume = target;
            if (state.goalVolume > volume) {
                player->SetVolume(ClampVolume(volume + kFadeSpeed * dt));
            } else {
                // Lands exactly on the goal: with a goal of 40, a step that reached 40.3 is set
                // back to 40 here.
                player->SetVolume(state.goalVolume);
                state.fade = kSteady;
            }
            break;
        case kFadingOut:
            // The clamp brings the volume to exactly 0, and the following step then finds it no
            // longer above the goal and stops the player.
            if (volume > state.goalVolume) {
                player->SetVolume(ClampVolume(volume - kFadeSpeed * dt));
            } else {
                state.fade = kSteady;
                player->Stop();
            }
            break;
        default:
            break;
    }
    state.lastUpdate = client::HostTime();
}

namespace client {
MusicTracks& Music() { return g_MusicTracks; }
void DestroyMusicPlayers() { g_MusicTracks.DestroyPlayers(); }
}  // namespace client

}  // namespace hx
