// What the server answers beyond diagnostics: completion, hover, go to
// definition, the outline, workspace symbols and folds.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace hxlsp {

class Server;
struct OpenDocument;

class Features {
public:
    static nlohmann::json Capabilities();
    // method without "textDocument/"; discarded when it is not one of ours.
    static nlohmann::json Answer(Server& server, const std::string& method, OpenDocument& doc,
                                 const nlohmann::json& params);
    static nlohmann::json WorkspaceSymbols(Server& server, const nlohmann::json& params);
};

}  // namespace hxlsp
