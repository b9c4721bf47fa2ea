// check's problems as the editor's diagnostics: a range on the line check
// names (the key, value or name the problem is about), severity, the kind
// as the code, and the places check relates it to.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "GameSurvey.h"
#include "TextDocument.h"

namespace hxlsp {

// The text of a game file (path within the game) as the editor sees it;
// nullptr when it cannot be read.
using TextOf = std::function<const TextDocument*(const std::string& path)>;

inline constexpr const char* kMainScript = "scripts/sounds.txt";

// Diagnostics by path within the game. report is hxhost check --json, run
// on shadow: its absolute path in messages is put back as game. definitions
// give the places a problem relates to.
std::map<std::string, nlohmann::json> CheckDiagnostics(const nlohmann::json& report, const std::vector<Definition>& definitions,
                                                       const TextOf& text, Encoding e, const std::string& game,
                                                       const std::string& shadow);

// The byte span on line that a message is about: the first quoted name of
// the message found on the line, else the sound's name, else the line's text.
std::pair<std::size_t, std::size_t> SpanOn(const std::string& line, const std::string& message,
                                           const std::string& sound);

nlohmann::json RangeJson(const TextDocument* doc, int line, std::pair<std::size_t, std::size_t> span, Encoding e);

// Problems in a scene as the scene reader gives them, one a line.
nlohmann::json SceneDiagnostics(const std::string& problems, const TextDocument& doc, Encoding e,
                                const std::string& shadowPath, const std::string& path);

}  // namespace hxlsp
