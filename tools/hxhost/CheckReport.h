// What hxhost check finds in a game's sound scripts, and its two printed
// forms: text for people, JSON for a mod's own CI.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ProblemKinds.h"

namespace hxhost {

struct ClipGroup {
    std::string group;  // "near", "local" or "far"
    std::string from;   // the key the names came from ("clips", "clip", or "default")
    std::vector<std::string> found, missing;
};

struct SoundRow {
    unsigned index = 0;
    std::string name;
    std::string script;        // the file it is written in (an included one, maybe)
    int line = 0;              // where its name is (0: unknown)
    bool isBlock = true;       // false: a plain value, read with every default
    std::string channelText;   // as written ("" when absent)
    int channel = 0;           // as the client resolved it
    std::string attnText;      // as written ("" when absent)
    std::string attnFrom;      // "attenuations", "number" or "default"
    float attn = 0.8f;
    float vol = 1, volVar = 1, pitchMin = 1, pitchMax = 1;
    bool looped = false;
    bool hasMaxDistance = false;
    float maxDistance = 0;
    std::string blend;
    std::vector<ClipGroup> groups;
    unsigned serverIndex = 65535;  // what each side's GetSoundIndex gives for the name
    unsigned clientIndex = 65535;
    bool parsed = false;           // the client holds a definition under the index
};

struct Problem {
    ProblemKind kind = ProblemKind::Script;
    std::string sound;     // "" when it concerns no one sound
    std::string message;
    std::string file;  // the script it is in ("" when none)
    int line = 0;      // 0 when not known
    int cause = -1;    // the problem (index in problems) that explains this one; -1 for none
};

// n with a comma between each three digits: counts in a report get large.
std::string Grouped(std::size_t n);

struct CheckReport {
    std::string game;
    std::vector<std::string> scripts;  // the main script, then the added ones
    std::vector<SoundRow> sounds;
    std::vector<std::string> serverConsole, clientConsole;  // one message a line
    std::vector<std::string> audioLibrary;  // what the audio library wrote on its error stream
    std::vector<Problem> problems;
    std::size_t namesNotStored = 0;  // names the key-values string space had no room for

    int Count(Severity severity) const;
    // Text for people, written as it goes, the problems last.
    void WriteText(std::FILE* out, bool problemsOnly = false) const;
    // JSON for a mod's CI, written as it goes; problemsOnly leaves out
    // "sounds" and "console".
    void WriteJson(std::FILE* out, bool problemsOnly = false) const;
};

}  // namespace hxhost
