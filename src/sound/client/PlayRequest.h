// One request to play a sound, as it travels down the play path: where and
// for whom, the options its caller gave, and the chain of blend companions
// that led to it.
#pragma once

#include "ISoundSystem.h"

namespace hx {

struct PlayOptions {
    bool overrides = false;  // PlaySoundWithOverrides: volume and pitch below replace the
    float volume = 0.0f;     // definition's volume and the drawn pitch (near variant only)
    int pitch = 0;
    bool preferLocal = false;  // UseLocalVariant was called and no PlaySound has cleared it
};

struct PlayRequest {
    SoundIndex index;
    float x, y, z;  // origin, game units
    int entity;
    PlayOptions options;
    // The request whose blend companion this is; null for the first of a chain.
    const PlayRequest* companionOf;
};

// What a caller hands to the one PlaySoundByIndex slot call it makes: the
// slot's own arguments cannot carry it.
struct PlayContext {
    PlayOptions options;
    const PlayRequest* companionOf;
};

}  // namespace hx
