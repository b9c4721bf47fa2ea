// hxhost lsp: a language server for a game's sound scripts and scenes over
// standard input and output.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameCheck.h"
#include "GameSurvey.h"
#include "SceneVocabulary.h"
#include "TextDocument.h"

namespace hxlsp {

struct OpenDocument {
    TextDocument text;
    int version = 0;
    std::string path;  // absolute
    std::string game;  // "" when it is in no game
};

struct GameState {
    std::optional<std::chrono::steady_clock::time_point> due;  // a check is wanted then
    std::set<std::string> published;  // paths within the game that hold diagnostics now
    nlohmann::json report;            // the last check's problems (null before one)
    std::vector<Definition> definitions;
    std::vector<std::string> added;   // the scripts the last check added
    nlohmann::json table;             // check's sound table of the current texts; null until asked for
};

class Server {
public:
    // out: the descriptor messages go to; program: the hxhost executable.
    Server(int out, std::string program, std::string scratch);
    // Reads messages from in until exit or the end of input; the exit status.
    int Run(int in);

    // One message (exposed for the fuzz target); false once exit was asked.
    bool Handle(const std::string& body);
    // The checks whose time has come; returns the next due time, if any.
    std::optional<std::chrono::steady_clock::time_point> RunDueChecks();
    void SetDebounce(std::chrono::milliseconds d) { m_debounce = d; }

private:
    void Write(const std::string& body);  // one message; a failed write ends the server
    void Reply(const nlohmann::json& id, nlohmann::json result);
    void ReplyError(const nlohmann::json& id, int code, const std::string& message);
    void Notify(const std::string& method, nlohmann::json params);
    nlohmann::json Request(const std::string& method, const nlohmann::json& params);
    void Notification(const std::string& method, const nlohmann::json& params);
    nlohmann::json Initialize(const nlohmann::json& params);

    void Opened(const nlohmann::json& params);
    void Changed(const nlohmann::json& params);
    void Closed(const nlohmann::json& params);
    void Want(const std::string& game, std::chrono::milliseconds after);
    std::string GameOf(const std::string& path) const;
    bool IsScene(const OpenDocument& doc) const;
    void CheckGame(const std::string& game);
    void PublishScene(OpenDocument& doc);
    void Publish(const std::string& path, int version, nlohmann::json diagnostics);
    // check's whole report's sound table for the texts as they are now (run when first asked).
    const nlohmann::json& SoundTable(const std::string& game);

    OpenDocument* Find(const nlohmann::json& params);
    friend class Features;
    friend class GameView;

    int m_out;
    std::string m_program, m_scratch;
    GameCheck m_check;
    GameSurvey m_survey;
    SceneVocabulary m_scene;
    Encoding m_encoding = Encoding::Utf16;
    bool m_initialized = false, m_shutdown = false, m_outputGone = false;
    int m_exitStatus = -1;
    std::chrono::milliseconds m_debounce{15};
    std::string m_root;  // the workspace folder, if any
    std::map<std::string, OpenDocument> m_docs;  // by URI
    std::map<std::string, GameState> m_games;
};

// hxhost lsp: the process's exit status.
int RunLsp();

}  // namespace hxlsp
