// The generated sound scripts the load and parse benchmarks share: 20,000
// definitions with attenuation names and numbers, one to four clips each and
// comments between definitions (about 4.7 MB in the first shape), and the
// same content as JSON for the JSON parsers (same layout and comments;
// numbers as JSON numbers), also without the comments for parsers that
// refuse them. The shapes differ in how the text is written, not in what it
// says: the same definitions, in the same order, with the same values.
#pragma once

#include <string>
#include <vector>

namespace hxbench {

inline constexpr int kCorpusDefinitions = 20000;

struct CorpusShape {
    const char* name;
    int commentEvery;  // a comment line before every n-th definition
    bool quoted;       // names and values in quotes, or bare (indented by spaces)
    bool oneLine;      // each definition on one line, or one key a line
};

// The first is the shape the parse benchmarks read.
inline constexpr CorpusShape kCorpusShapes[] = {
    {"tabbed", 25, true, false},
    {"commented", 1, true, false},
    {"bare", 25, false, false},
    {"one_line", 25, true, true},
};
inline constexpr int kCorpusShapeCount = static_cast<int>(sizeof kCorpusShapes / sizeof kCorpusShapes[0]);

struct SoundScriptCorpus {
    std::string script;               // key-values text
    std::string json;                 // the same content as JSON, with the script's comments
    std::string strictJson;           // the same without comments
    std::vector<std::string> names;   // every key name of the script, repeats included
    std::vector<std::string> clipNames;  // the distinct clip names the script uses
};

const SoundScriptCorpus& TheSoundScriptCorpus(int shape = 0);
// The same definitions without their "clips" blocks and "clip_far" keys
// (a client then gives each its default clip).
const SoundScriptCorpus& TheSoundScriptCorpusWithoutClips(int shape = 0);

}  // namespace hxbench
