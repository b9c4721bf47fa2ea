/*
 * Holds one player slot per track at module level, and hands out pointers that
 * RecreateMusicPlayers makes stale, so callers should fetch them again afterwards.
 */
#include "sound/client/MusicPlayers.h"

#include "hostlink/ModuleObject.h"
#include "sound/client/ClientLimits.h"

namespace hx::client {

namespace {
constinit ModuleObject<audio::MusicStream> g_MusicPlayers[kMusicTracks];
}

audio::MusicStream* MusicPlayer(int track) {
    if (track < 0 || track >= kMusicTracks) return nullptr;
    return g_MusicPlayers[track].Pointer();
}

void RecreateMusicPlayers() {
    for (auto& player : g_MusicPlayers) {
        player.Destroy();
        player.Construct();
    }
}

void DestroyMusicPlayers() {
    // Runs in the reverse of the order in which RecreateMusicPlayers makes them.
    for (int track = kMusicTracks - 1; track >= 0; --track) g_MusicPlayers[track].Destroy();
}

}  // namespace hx::client
