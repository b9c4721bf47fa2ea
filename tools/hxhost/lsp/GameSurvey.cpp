/*
 * Collects the sound definitions that a game's scripts reach, and lists the scripts added to the
 * main one. Take follows includes from the main script, then from the added scripts; Read gives it
 * the parsed parts of each file, taking unsaved text over the disk. Read keeps its results in
 * m_files, so a non-empty file whose text and role are unchanged is loaded again but not parsed
 * again.
 */
#include "GameSurvey.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Diagnostics.h"
#include "ScriptTokens.h"
#include "TextDocument.h"

namespace hxlsp {

namespace fs = std::filesystem;

const GameSurvey::FilePart* GameSurvey::Read(const std::string& game, const std::string& rel, bool inDefinitions,
                                             const std::map<std::string, std::string>& buffers) {
    std::string text;
    if (auto it = buffers.find(rel); it != buffers.end()) {
        text = it->second;
    } else {
        std::ifstream in(game + "/" + rel, std::ios::binary);
        if (!in) return nullptr;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    FilePart& part = m_files[game + "\n" + rel];
    // The flag is part of the match because the same text yields other definitions when its own
    // keys count. A new entry has empty text too, so empty text is never taken as a hit.
    if (part.text == text && part.inDefinitions == inDefinitions && !text.empty()) return &part;
    part = FilePart{};
    part.text = std::move(text);
    part.inDefinitions = inDefinitions;
    const std::vector<Token> tokens = Tokenize(part.text);
    const std::vector<Node> nodes = Nest(tokens);
    const TextDocument doc(part.text);
    auto define = [&](const Node& n) {
        if (!n.key || n.key->kind != Token::Kind::String) return;
        Definition d{n.key->text, rel, "", doc.At(n.key->begin, Encoding::Utf8).line + 1};
        for (const Node& k : n.children)
            if (k.key && k.value && k.key->text == "blend") d.blend = k.value->text;
        part.definitions.push_back(std::move(d));
    };
    // #include and #base, bare or written as a quoted key with its value.
    auto include = [&](const Node& n, bool into) {
        const Token* target = n.directiveTarget;
        if (!target && n.key && n.value && (n.key->text == "#include" || n.key->text == "#base")) target = n.value;
        if (!target) return false;
        // The target is relative to the including file: "../maps/b.txt" in "scripts/a.txt" gives
        // "maps/b.txt". "../../b.txt" gives "../b.txt", which leaves the game and is dropped, but
        // the node still counts as an include and not as a definition.
        const std::string path = (fs::path(rel).parent_path() / target->text).lexically_normal().generic_string();
        if (path.rfind("..", 0) != 0) part.includes.push_back({path, into});
        return true;
    };
    // Definitions are the keys of a "SoundDefs" block, or a file's own keys when an
    // include put it into one.
    auto walk = [&](auto& self, const std::vector<Node>& level, bool definitions) -> void {
        for (const Node& n : level) {
            if (include(n, definitions)) continue;
            if (definitions) define(n);
            if (n.key && n.key->text == "scene")
                for (const Node& block : n.children)
                    if (block.key && block.key->text == "scripts")
                        for (const Node& script : block.children)
                            if (script.value) part.sceneScripts.push_back(script.value->text);
            // The flag holds for one level only: in SoundDefs { step { blend x } }, step is a
            // definition and blend is not.
            self(self, n.children, !definitions && n.key && n.key->text == "SoundDefs");
        }
    };
    walk(walk, nodes, inDefinitions);
    return &part;
}

Survey GameSurvey::Take(const std::string& game, const std::map<std::string, std::string>& buffers,
                        const std::set<std::string>& scenes) {
    Survey survey;
    std::set<std::string> reached;
    std::vector<Include> todo{{kMainScript, false}};
    // Breadth first from the main script, then the added scripts.
    auto walk = [&] {
        for (std::size_t i = 0; i < todo.size(); ++i) {
            // Each file is visited once, so include cycles end. The first visit also settles
            // inDefinitions; a later include with the other flag is ignored.
            if (!reached.insert(todo[i].target).second) continue;
            const FilePart* part = Read(game, todo[i].target, todo[i].inDefinitions, buffers);
            if (!part) continue;
            survey.definitions.insert(survey.definitions.end(), part->definitions.begin(), part->definitions.end());
            todo.insert(todo.end(), part->includes.begin(), part->includes.end());
        }
        todo.clear();
    };
    walk();
    if (const FilePart* scene = Read(game, "scene.txt", false, buffers)) survey.added = scene->sceneScripts;
    // Open scripts that the main script does not reach, and that are neither scenes nor listed in
    // scene.txt, are added too, so their definitions are found. They follow the scene's own list,
    // in path order.
    for (const auto& [rel, text] : buffers)
        if (rel.rfind("scripts/", 0) == 0 && !reached.count(rel) && !scenes.count(rel) &&
            std::find(survey.added.begin(), survey.added.end(), rel) == survey.added.end())
            survey.added.push_back(rel);
    for (const std::string& rel : survey.added) todo.push_back({rel, false});
    // reached carries over from the first walk, so an added script that the main one already
    // includes does not give its definitions twice.
    walk();
    return survey;
}

}  // namespace hxlsp
