// The client's script loading: the shared numbering walk, with every
// definition parsed and its clips loaded.
#include "sound/client/SoundSystemClient.h"

#include <optional>

#include "sound/core/ClipDecodeAhead.h"
#include "sound/core/LoadClip.h"
#include "sound/core/LoadRecorder.h"
#include "sound/core/SoundScripts.h"

namespace hx {

void CSoundSystemClient::AddScript(const char* path) { m_addedScripts.Add(path); }

// Nothing sets scriptsLoaded: an unforced load parses every script again and
// replaces the definition under each number it reaches, so a game module can
// add a script and load again to read it.
void CSoundSystemClient::LoadScripts(bool reload) {
    if (reload) {
        StopMusicTracks();
        // The old definitions' voices stop now, as destroying them would; the
        // definitions themselves go as the new ones replace them, and those
        // beyond the last new number at the end. Freed among the new ones'
        // allocations, their memory serves those straight away.
        StopDefinitionVoices();
        m_scriptsLoaded = false;
    }
    if (m_scriptsLoaded) return;
    ScriptWalkOptions options;
    options.keepAttenuations = true;
    std::optional<LoadRecorder> recorder;
    if (m_loadReport) {
        m_loadReport->Clear();
        options.recorder = &recorder.emplace(*m_loadReport);
    }
    const DefinitionKeySymbols keys = DefinitionKeySymbols::Intern();
    // Files are decoded on worker threads while the definitions are parsed.
    ClipLoader clips(DecodeThreadsForThisMachine());
    const SoundIndex next = WalkSoundScripts(m_addedScripts, options,
                     [this, &keys, &clips, &options](SoundIndex index, KeyValues* definition,
                                                     KeyValues* attenuations) {
                         ParseSoundDefinition(index, definition, attenuations, keys, clips, options.recorder);
                     });
    if (reload) m_definitions.RemoveFrom(next);
}

SoundIndex CSoundSystemClient::GetSoundIndex(const char* name) {
    return m_definitions.IndexOf(name);
}

bool CSoundSystemClient::ParseSoundDefinition(SoundIndex index, KeyValues* node, KeyValues* attenuations,
                                              const DefinitionKeySymbols& keys, ClipLoader& clips,
                                              LoadRecorder* recorder) {
    std::unique_ptr<SoundDefinition> definition = BuildSoundDefinition(node, attenuations, keys, clips, recorder);
    if (!definition) return false;
    StoreDefinition(index, std::move(definition));
    return true;
}

}  // namespace hx
