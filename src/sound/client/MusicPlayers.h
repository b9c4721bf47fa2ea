// The two streamed music players, module-wide: created by HUD_Init, replaced
// by each later HUD_Init, destroyed only when the module is unloaded (after
// the client sound system, whose teardown still stops them).
#pragma once

#include "audio/MusicStream.h"

namespace hx::client {

// The player of a track, or null before the first HUD_Init.
audio::MusicStream* MusicPlayer(int track);
// Track 0 and then track 1: the old player is destroyed, a new one made.
void RecreateMusicPlayers();
void DestroyMusicPlayers();

}  // namespace hx::client
