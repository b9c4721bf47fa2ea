#include "sound/core/SoundScripts.h"

#include "hostlink/HostConsole.h"
#include "keyvalues/KeyValues.h"

namespace hx {
namespace {

// Numbers every child of a "SoundDefs" block, first to last, whatever its
// name or content: plain values and repeated names count too.
void NumberDefinitions(KeyValues* soundDefs, KeyValues* attenuations, SoundIndex& next,
                       const DefinitionVisitor& visit) {
    for (KeyValues* child = soundDefs->FirstChild(); child; child = child->NextSibling()) {
        // Bound by memory, not work: the definitions lie far apart. Fetch the
        // one after next and the next one's name while this one is numbered
        // (the next node itself was fetched one step ago).
        if (KeyValues* following = child->NextSibling()) {
            __builtin_prefetch(following->NextSibling());
            __builtin_prefetch(following->KeyName());
        }
        visit(next++, child, attenuations);
    }
}

}  // namespace

SoundIndex WalkSoundScripts(const AddedScripts& scripts, ScriptWalkOptions options,
                            const DefinitionVisitor& visit) {
    SoundIndex next = 0;

    // The main script. A script that does not load is no error here (the
    // parser reports its own), and numbering starts with the added scripts.
    // A node that cannot be allocated counts as a script that did not load.
    KeyValues* main = new KeyValues(kMainScriptRootName);
    KeyValues* attenuations = nullptr;
    if (main && main->LoadFile(kMainScriptPath)) {
        attenuations = main->LookupKey(kAttenuationsBlock, false);
        if (!attenuations) {
            ConsolePrint("Loading sounds.txt failed. Attenuations undefined.\n");
            main->Destroy();
            return next;
        }
        KeyValues* soundDefs = main->LookupKey(kSoundDefsBlock, false);
        if (!soundDefs) {
            ConsolePrint("Loading sounds.txt failed. SoundDefs undefined.\n");
            main->Destroy();
            return next;
        }
        if (!options.keepAttenuations) attenuations = nullptr;
        NumberDefinitions(soundDefs, attenuations, next, visit);
    }
    if (main && !options.keepAttenuations) {
        main->Destroy();
        main = nullptr;
    }

    // Added scripts: their own "attenuations" are never read.
    for (const std::string& path : scripts.InOrder()) {
        KeyValues* tree = new KeyValues(path.c_str());
        if (!tree) continue;
        if (!tree->LoadFile(path.c_str())) {
            tree->Destroy();
            continue;
        }
        KeyValues* soundDefs = tree->LookupKey(kSoundDefsBlock, false);
        if (!soundDefs) {
            ConsolePrint("Parsing %s failed. SoundDefs undefined.\n", path.c_str());
            tree->Destroy();
            continue;
        }
        NumberDefinitions(soundDefs, attenuations, next, visit);
        tree->Destroy();
    }

    if (main) main->Destroy();
    return next;
}

}  // namespace hx
