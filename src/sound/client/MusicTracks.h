// The two cross-fading music tracks: each a streamed music player with its
// fade state. The players belong to the module: HUD_Init replaces them, and
// they last until the module is unloaded (after the client sound system,
// whose teardown still stops them); before the first HUD_Init there are none.
#pragma once

#include <cstdint>

#include "audio/MusicStream.h"
#include "hostlink/ModuleObject.h"
#include "sound/client/ClientLimits.h"

namespace hx {

enum MusicFade : std::int32_t { kSteady = 0, kFadingIn = 1, kFadingOut = 2 };

// A track as tools and tests see it.
struct MusicTrackState {
    const audio::MusicStream* player = nullptr;  // null before the first HUD_Init
    std::int32_t fade = kSteady;                 // 0 steady, 1 fading in, 2 fading out
    float goalVolume = 0.0f;                     // 0..100
    float lastUpdate = 0.0f;                     // host time of the last fade step
};

class MusicTracks {
public:
    constexpr MusicTracks() = default;

    // Track 0 and then track 1: the old player is destroyed, a new one made.
    void ReplacePlayers();
    // Last track first.
    void DestroyPlayers();
    bool HasPlayers() const { return m_tracks[0].player.Live() && m_tracks[1].player.Live(); }

    // Stops both players and sets both goals to 0; fades are left as they are.
    void StopPlayers();
    // The track a new piece goes on: track 0 unless it plays; then track 1
    // unless that plays too, in which case track 0 is cut off at once.
    int ChooseTrack();
    // Opens path on track and plays it, steady at goalVolume, or fading in
    // from 0 while the other track fades out when the other one plays.
    // Prints "Couldn't play" (the track stopped) or "Playing music".
    void Start(int track, const char* path, bool loop, float goalVolume);
    // Both tracks fade out.
    void FadeOutAll();
    // One frame's step of track toward target (0..100).
    void FadeStep(int track, float target);

    MusicTrackState State(int track) const {
        const Track& t = m_tracks[track];
        return {t.player.Pointer(), t.fade, t.goalVolume, t.lastUpdate};
    }

private:
    struct Track {
        ModuleObject<audio::MusicStream> player;
        std::int32_t fade = kSteady;
        float goalVolume = 0.0f;
        float lastUpdate = 0.0f;
    };
    bool Playing(int track) const {
        const audio::MusicStream* player = m_tracks[track].player.Pointer();
        return player && player->IsPlaying();
    }

    Track m_tracks[kMusicTracks];
};

namespace client {
// The module's tracks; constant-initialised, so usable before and after the
// module's load order runs.
MusicTracks& Music();
// At unload, after the client sound system.
void DestroyMusicPlayers();
}  // namespace client

}  // namespace hx
