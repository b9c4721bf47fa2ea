// The host's callbacks for the server's sound commands: the four user
// messages and the sound event. They read their fields and hand them to the
// client sound system's slots; they do no sound work of their own.
#pragma once

#include "ISoundSystem.h"

namespace hx::client {

// The object whose slots the handlers call (the one that hooked them).
void SetCommandTarget(ISoundSystem* target);
ISoundSystem* CommandTarget();

int HandlePlaySS(const char* name, int size, void* body);
int HandleStopSS(const char* name, int size, void* body);
int HandlePlayMus(const char* name, int size, void* body);
int HandleStopMus(const char* name, int size, void* body);
void HandleSoundEvent(void* eventRecord);

}  // namespace hx::client
