#include "sound/client/SoundSystemClient.h"

namespace hx {

// Minimal bodies until script loading lands.
void CSoundSystemClient::AddScript(const char* path) { addedScripts.Add(path); }
void CSoundSystemClient::LoadScripts(bool) {}
SoundIndex CSoundSystemClient::GetSoundIndex(const char*) { return SOUND_INDEX_INVALID; }
bool CSoundSystemClient::ParseSoundDefinition(SoundIndex, KeyValues* node, KeyValues*) {
    return node != nullptr;
}

}  // namespace hx
