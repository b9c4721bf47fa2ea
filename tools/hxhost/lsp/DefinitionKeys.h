// What each key of a sound definition means, its default and its range, in
// the order of the library's own key table.
#pragma once

#include "sound/core/SoundDefinition.h"

namespace hxlsp {

// The texts the editor shows for a key: completion uses the meaning and the default, hover uses
// all three. They are display text and nothing parses them, so fallback may hold "none" or the
// name of another key, as the far volume's "vol" does.
struct KeyHelp {
    const char* meaning;
    const char* fallback;  // the default
    const char* range;
};

// Entries are matched by position alone: Features.cpp uses one index for this table and for
// hx::kDefinitionKeyNames, so a new key needs its entry at the same place. An entry too many does
// not compile, but one too few does and leaves null pointers, which would then be appended to a
// std::string.
inline constexpr KeyHelp kKeyHelp[hx::kDefinitionKeyCount] = {
    {"the roll-off of a positioned voice: gain falls as 0.2 / (0.2 + attn * (d - 0.2)), d in audio units", "0.8",
     "0 and up; a name of the attenuations block or a number"},
    {"kept with the definition; playback does not read it", "CHAN_AUTO", "one of the channel names, letter case exact"},
    {"pitch of every play, used when pitch_min and pitch_max are not both given", "1", "a value above 2 becomes 1"},
    {"the lowest pitch a play draws (with pitch_max)", "1", "above 2 becomes 1; no lower bound"},
    {"the highest pitch a play draws (with pitch_min)", "1", "above 2 becomes 1; no lower bound"},
    {"the volume of the near variant", "1", "clamped to 0..1"},
    {"the volume of the far variant", "vol", "clamped to 0..1"},
    {"the voice loops, only when played for an entity above 0", "0", "an integer: 1 loops, 0 does not"},
    {"beyond this distance (x and y only) the far variant plays", "none", "game units; far variant only above 50"},
    {"another definition started with this one on every near play", "none", "a sound's name, any letter case"},
    {"near clips: each play draws one; an empty block means no near clip", "none", "a block of clip names"},
    {"the near clip, when there is no clips block", "misc/talk.wav", "a clip name under sound/"},
    {"local clips: played after UseLocalVariant", "none", "a block of clip names"},
    {"the local variant's clip: played on every near play when present", "none", "a clip name under sound/"},
    {"far clips: each far play draws one", "none", "a block of clip names"},
    {"the far variant's clip", "none", "a clip name under sound/"},
};

}  // namespace hxlsp
