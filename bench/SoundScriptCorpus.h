// The generated sound script the load and parse benchmarks share: 20,000
// definitions with attenuation names and numbers, clips blocks and a comment
// every 25 definitions (about 4.7 MB), and the same content as JSON for the
// JSON parsers (same layout and comments; numbers as JSON numbers).
#pragma once

#include <string>
#include <vector>

namespace hxbench {

inline constexpr int kCorpusDefinitions = 20000;

struct SoundScriptCorpus {
    std::string script;               // key-values text
    std::string json;                 // the same content as JSON
    std::vector<std::string> names;   // every key name of the script, repeats included
    std::vector<std::string> clipNames;  // the distinct clip names the script uses
};

const SoundScriptCorpus& TheSoundScriptCorpus();
// The same definitions without their "clips" blocks and "clip_far" keys
// (a client then gives each its default clip).
const SoundScriptCorpus& TheSoundScriptCorpusWithoutClips();

}  // namespace hxbench
