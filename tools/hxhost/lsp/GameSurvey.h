// What the server reads of a game's scripts itself, for what check's problem
// list does not say: the scripts a check adds, and where every definition
// is (for related places, completion, hover and symbols). Each file's part
// is kept and read again only when its text changed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hxlsp {

struct Definition {
    std::string name, script, blend;  // script: path within the game
    int line = 0;                     // from 1
};

struct Survey {
    // The scripts the game's scene adds, then every open script the main
    // script does not reach through its includes (as a game adds such a file).
    std::vector<std::string> added;
    std::vector<Definition> definitions;
};

class GameSurvey {
public:
    // buffers: open files (path within the game -> text); scenes: those of them that are scenes.
    Survey Take(const std::string& game, const std::map<std::string, std::string>& buffers,
                const std::set<std::string>& scenes);

private:
    struct Include {
        std::string target;  // path within the game
        bool inDefinitions;  // in a "SoundDefs" block: the file's keys are definitions
    };
    struct FilePart {
        std::string text;
        bool inDefinitions = false;
        std::vector<Definition> definitions;
        std::vector<Include> includes;
        std::vector<std::string> sceneScripts;  // a scene's "scripts" block
    };
    const FilePart* Read(const std::string& game, const std::string& rel, bool inDefinitions,
                         const std::map<std::string, std::string>& buffers);

    std::map<std::string, FilePart> m_files;  // by game + path
};

}  // namespace hxlsp
