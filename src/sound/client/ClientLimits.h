// Limits and constants of the client sound system, in one place.
#pragma once

#include "sound/core/MessageText.h"  // kMessageTextSize, shared with the server

namespace hx {

inline constexpr int kVoiceCount = 240;            // voices in the pool
inline constexpr int kMusicTracks = 2;             // cross-fading music tracks
inline constexpr float kGameToAudioScale = 0.0381f;  // audio units per game unit
inline constexpr float kVoiceMinDistance = 0.2f;   // reference distance of every voice
inline constexpr float kVolumePoints = 100.0f;     // volume 0..1 becomes 0..100 points
inline constexpr float kMaxPitch = 2.0f;           // pitch bounds are 0 and this
inline constexpr float kFarVariantMinDistance = 50.0f;  // far variant only above this maxDistance
inline constexpr float kFadeSpeed = 30.0f;         // volume points per unit of host time
inline constexpr int kMusicPathSize = 260;         // music path buffers (259 characters)
// A music player buffers one second of samples, sized from the file's header:
// a header beyond these is refused rather than trusted.
inline constexpr unsigned kMaxMusicChannels = 8;
inline constexpr unsigned kMaxMusicSampleRate = 384000;

}  // namespace hx
