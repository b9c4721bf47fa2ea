// hxhost check on a game as the editor holds it: the unsaved text of open
// files over the files on disk. Check runs as its own process on a shadow
// of the game (the edited files written, everything else linked), so the
// editor sees exactly what the command line reports, and a script that
// upsets the check cannot end the server.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hxlsp {

struct CheckRun {
    bool ok = false;          // the check ran and its report was read
    std::string failure;      // otherwise why not
    nlohmann::json report;    // hxhost check --json
};

class GameCheck {
public:
    // program: the hxhost executable; scratch: a folder of this server's own.
    GameCheck(std::string program, std::string scratch) : m_program(std::move(program)), m_scratch(std::move(scratch)) {}
    ~GameCheck();
    GameCheck(const GameCheck&) = delete;
    GameCheck& operator=(const GameCheck&) = delete;

    // buffers: path within the game ("scripts/a.txt") -> unsaved text;
    // added: scripts the game adds (check's --script), in order.
    // problemsOnly leaves the sound table out (check's --problems-only): it
    // is most of the report's size and time in a large game.
    CheckRun Run(const std::string& game, const std::map<std::string, std::string>& buffers,
                 const std::vector<std::string>& added, bool problemsOnly);

private:
    bool BuildShadow(const std::string& game, const std::map<std::string, std::string>& buffers, std::string& error);

    std::string m_program, m_scratch;
};

}  // namespace hxlsp
