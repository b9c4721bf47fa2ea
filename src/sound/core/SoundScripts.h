// The walk over the sound scripts that gives every definition its number.
// Server and client both number through this one walk, so the same scripts
// and the same added paths always give both sides the same SoundIndex.
#pragma once

#include <functional>

#include "ISoundSystem.h"
#include "sound/core/AddedScripts.h"

namespace hx {

class KeyValues;
class LoadRecorder;

inline constexpr const char* kMainScriptPath = "scripts/sounds.txt";
inline constexpr const char* kMainScriptRootName = "sounds";
inline constexpr const char* kAttenuationsBlock = "attenuations";
inline constexpr const char* kSoundDefsBlock = "SoundDefs";

// One child of a "SoundDefs" block with the number it gets, and the main
// script's "attenuations" block (null when the caller does not keep it or
// the main script did not load).
using DefinitionVisitor =
    std::function<void(SoundIndex index, KeyValues* definition, KeyValues* attenuations)>;

struct ScriptWalkOptions {
    // The client parses definitions against the main script's attenuations,
    // so it keeps the main tree until every added script has been read; the
    // server releases it as soon as its definitions are numbered.
    bool keepAttenuations = false;
    // When set, the walk notes each script, definition and problem in it;
    // the visitor finds the definition's record there (Current()).
    LoadRecorder* recorder = nullptr;
    // The server reads nothing but the definitions' names: without a
    // recorder the scripts' values are then not stored (ParseOptions).
    bool namesOnly = false;
};

// Reads "scripts/sounds.txt" and then every added script in the order of
// adding, and hands each definition to visit with its number. Prints the
// load failures on the host console. Returns how many numbers were given.
SoundIndex WalkSoundScripts(const AddedScripts& scripts, ScriptWalkOptions options,
                            const DefinitionVisitor& visit);

}  // namespace hx
