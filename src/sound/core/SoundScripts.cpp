#include "sound/core/SoundScripts.h"

#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseState.h"
#include "sound/core/LoadRecorder.h"

namespace hx {
namespace {

// Numbers every child of a "SoundDefs" block, first to last, whatever its
// name or content: plain values and repeated names count too.
void NumberDefinitions(KeyValues* soundDefs, KeyValues* attenuations, SoundIndex& next,
                       LoadRecorder* recorder, const DefinitionVisitor& visit) {
    for (KeyValues* child = soundDefs->FirstChild(); child; child = child->NextSibling()) {
        // Bound by memory, not work: the definitions lie far apart. Fetch the
        // one after next and the next one's name while this one is numbered
        // (the next node itself was fetched one step ago).
        if (KeyValues* following = child->NextSibling()) {
            __builtin_prefetch(following->NextSibling());
            __builtin_prefetch(following->KeyName());
        }
        if (recorder) recorder->BeginDefinition(next, child);
        visit(next++, child, attenuations);
    }
}

// LoadFile, watched by the recorder when there is one; a script that does
// not load is noted as missing or as not parsed.
bool LoadScript(KeyValues& tree, const char* path, LoadRecorder* recorder, bool namesOnly) {
    if (!recorder) return tree.LoadFile(path, ParseOptions{.namesOnly = namesOnly});
    if (recorder->LoadScript(tree, path)) return true;
    recorder->ScriptDone(fs::FileExists(path) ? ScriptOutcome::NotParsed : ScriptOutcome::Missing);
    return false;
}

void Done(LoadRecorder* recorder, ScriptOutcome outcome) {
    if (recorder) recorder->ScriptDone(outcome);
}

// Only the first top-level block of a script is read; a report notes the
// later ones that look meant to be read.
void NoteIgnoredBlocks(KeyValues& main, LoadRecorder* recorder) {
    if (!recorder) return;
    for (KeyValues* block = main.NextSibling(); block; block = block->NextSibling())
        if (block->LookupKey(kSoundDefsBlock, false)) recorder->OuterBlockIgnored(*block);
}

}  // namespace

SoundIndex WalkSoundScripts(const AddedScripts& scripts, ScriptWalkOptions options,
                            const DefinitionVisitor& visit) {
    SoundIndex next = 0;
    LoadRecorder* const recorder = options.recorder;
    // A recorder may read the definitions' values: they are kept for it.
    const bool namesOnly = options.namesOnly && !recorder;

    // The main script. A script that does not load is no error here (the
    // parser reports its own), and numbering starts with the added scripts.
    // A node that cannot be allocated counts as a script that did not load.
    KeyValues* main = new KeyValues(kMainScriptRootName);
    KeyValues* attenuations = nullptr;
    if (main && LoadScript(*main, kMainScriptPath, recorder, namesOnly)) {
        NoteIgnoredBlocks(*main, recorder);
        attenuations = main->LookupKey(kAttenuationsBlock, false);
        if (!attenuations) {
            ConsolePrint("Loading sounds.txt failed. Attenuations undefined.\n");
            Done(recorder, ScriptOutcome::NoAttenuations);
            main->Destroy();
            return next;
        }
        KeyValues* soundDefs = main->LookupKey(kSoundDefsBlock, false);
        if (!soundDefs) {
            ConsolePrint("Loading sounds.txt failed. SoundDefs undefined.\n");
            Done(recorder, ScriptOutcome::NoSoundDefs);
            main->Destroy();
            return next;
        }
        Done(recorder, ScriptOutcome::Loaded);
        if (!options.keepAttenuations) attenuations = nullptr;
        NumberDefinitions(soundDefs, attenuations, next, recorder, visit);
    }
    if (main && !options.keepAttenuations) {
        main->Destroy();
        main = nullptr;
    }

    // Added scripts: their own "attenuations" are never read.
    for (const std::string& path : scripts.InOrder()) {
        KeyValues* tree = new KeyValues(path.c_str());
        if (!tree) continue;
        if (!LoadScript(*tree, path.c_str(), recorder, namesOnly)) {
            tree->Destroy();
            continue;
        }
        NoteIgnoredBlocks(*tree, recorder);
        KeyValues* soundDefs = tree->LookupKey(kSoundDefsBlock, false);
        if (!soundDefs) {
            ConsolePrint("Parsing %s failed. SoundDefs undefined.\n", path.c_str());
            Done(recorder, ScriptOutcome::NoSoundDefs);
            tree->Destroy();
            continue;
        }
        Done(recorder, ScriptOutcome::Loaded);
        NumberDefinitions(soundDefs, attenuations, next, recorder, visit);
        tree->Destroy();
    }

    if (main) main->Destroy();
    return next;
}

}  // namespace hx
