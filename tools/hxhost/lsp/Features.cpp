/*
 * Answers an editor's questions about an open script or scene: outline, folding, completion, hover
 * and jumps to definitions. Each request parses the document's current text into tokens and nested
 * nodes, so no parse is kept between edits. For a request with a cursor, the position becomes a
 * byte offset, the nodes around it tell which blocks and token it is in, and those decide what
 * kind of name is meant. Names are then looked up in the server's definitions of the document's
 * game, in its sound table or on disk. A null answer means there is nothing to show at that place.
 */
#include "Features.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DefinitionKeys.h"
#include "audio/SoundFileReader.h"
#include "Diagnostics.h"
#include "ScriptTokens.h"
#include "Server.h"
#include "Uri.h"

namespace hxlsp {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One game unit in audio units, for what an attenuation means at a distance.
constexpr double kAudioUnitsPerGameUnit = 0.0381;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool Same(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Where the cursor is: the keys of the blocks around it (outermost first)
// and the token under it, as a key or as a value.
struct Spot {
    // For a cursor inside a sound these are the root block's key, "SoundDefs" and the sound's
    // name; a clip block adds a fourth. Answer tells places apart by this depth.
    std::vector<std::string> blocks;
    // Points at a token of the Parsed it was located in, so a Spot must not be used after that is
    // gone.
    const Token* token = nullptr;
    std::string key;  // a value's key
    bool isValue = false, isDirective = false;
};

// Both ends count, so a cursor right after the last typed character is still on the token. That is
// where it stands during completion.
bool Inside(const Token* t, std::size_t byte) { return t && t->begin <= byte && byte <= t->end; }

// Fills spot on the way down and returns true at the first node that holds the byte. Where two
// tokens touch, the one tested first wins: a directive's target, then the key, then the value.
bool Locate(const std::vector<Node>& nodes, std::size_t byte, Spot& spot) {
    for (const Node& n : nodes) {
        if (n.directiveTarget && Inside(n.directiveTarget, byte)) {
            spot.token = n.directiveTarget;
            spot.isDirective = true;
            return true;
        }
        if (Inside(n.key, byte) && n.key->kind == Token::Kind::String) {
            spot.token = n.key;
            return true;
        }
        if (Inside(n.value, byte)) {
            spot.token = n.value;
            spot.key = n.key ? n.key->text : "";
            spot.isValue = true;
            return true;
        }
        // A block not yet closed reaches to the end of the text, so completion works while its
        // closing brace is still to be typed.
        if (n.open && byte > n.open->begin && (!n.close || byte <= n.close->begin)) {
            spot.blocks.push_back(n.key ? n.key->text : "");
            // The result is not needed: when no inner token holds the byte, the cursor is still in
            // this block, and spot keeps the blocks with a null token.
            Locate(n.children, byte, spot);
            return true;
        }
    }
    return false;
}

// tokens must stay declared before nodes: members are initialised in that order, and Nest reads
// the finished tokens.
struct Parsed {
    std::vector<Token> tokens;
    std::vector<Node> nodes;
    explicit Parsed(const std::string& text) : tokens(Tokenize(text)), nodes(Nest(tokens)) {}
};

json Range(const TextDocument& doc, std::size_t b, std::size_t e, Encoding enc) {
    const Position s = doc.At(b, enc), f = doc.At(e, enc);
    return {{"start", {{"line", s.line}, {"character", s.character}}}, {"end", {{"line", f.line}, {"character", f.character}}}};
}
// Takes a line counted from 0 and gives an empty range at its start, enough for the editor to jump
// to.
json LineLocation(const std::string& path, int line) {
    return {{"uri", PathToUri(path)},
            {"range", {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line}, {"character", 0}}}}}};
}

// These keys hold a clip name as their value, while those of IsClipBlock open a block whose values
// are clip names. A cursor on a value is judged by its key in the first case and by the fourth
// block in the second.
bool IsClipKey(const std::string& key) {
    for (int k : {hx::kKeyClip, hx::kKeyClipLocal, hx::kKeyClipFar})
        if (Same(key, hx::kDefinitionKeyNames[k])) return true;
    return false;
}
bool IsClipBlock(const std::string& key) {
    for (int k : {hx::kKeyClips, hx::kKeyClipsLocal, hx::kKeyClipsFar})
        if (Same(key, hx::kDefinitionKeyNames[k])) return true;
    return false;
}

}  // namespace

// The game's view the features read: its definitions, check's sound table
// when a clip's fate is asked, and the texts.
class GameView {
public:
    // Keeps references to the server and the document and a pointer into the server's game map, so
    // a view is for one request only. A document whose game is not in the map gets an empty list
    // of sounds.
    GameView(Server& server, const OpenDocument& doc) : m_server(server), m_doc(doc) {
        auto it = server.m_games.find(doc.game);
        if (it != server.m_games.end()) m_definitions = &it->second.definitions;
    }
    const std::vector<Definition>& Sounds() const {
        static const std::vector<Definition> kNone;
        return m_definitions ? *m_definitions : kNone;
    }
    const json& Table() const {
        static const json kNone = json::array();
        // A document outside any game gets an empty table and the server is not asked.
        return m_doc.game.empty() ? kNone : m_server.SoundTable(m_doc.game);
    }
    // The definition a game's tables find for name (letter case aside): the first.
    const Definition* Row(const std::string& name) const {
        for (const Definition& d : Sounds())
            if (Same(d.name, name)) return &d;
        return nullptr;
    }
    // The main script's text as the editor holds it.
    std::string MainText() const {
        // Paths are compared as text, so an open document is found only when its path is spelled
        // just like this one.
        const std::string path = m_doc.game + "/" + kMainScript;
        for (const auto& [uri, d] : m_server.m_docs)
            if (d.path == path) return d.text.Text();
        // Reached when the main script is not open. A file that cannot be opened gives "", and so
        // no attenuations.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Attenuation names with their values and their offsets in the main script.
    struct Attenuation {
        std::string name, value;
        // Counted in bytes from the start of MainText's result, so it can be turned into a line
        // only with that same text.
        std::size_t offset;
    };
    // Looks for the block directly under a root block, at no other depth. A name given twice is
    // listed twice, and the lookups by name take the first. The strings are copied because the
    // parsed tokens end with this function.
    std::vector<Attenuation> Attenuations() const {
        std::vector<Attenuation> out;
        const Parsed main(MainText());
        for (const Node& root : main.nodes)
            for (const Node& block : root.children)
                if (block.key && Same(block.key->text, "attenuations"))
                    for (const Node& a : block.children)
                        if (a.key && a.value) out.push_back({a.key->text, a.value->text, a.key->begin});
        return out;
    }

private:
    Server& m_server;
    const OpenDocument& m_doc;
    const std::vector<Definition>* m_definitions = nullptr;
};

json Features::Capabilities() {
    // A quote starts a token and a slash enters a folder of clips, so both make the editor ask
    // again.
    return {{"completionProvider", {{"triggerCharacters", {"\"", "/"}}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"documentSymbolProvider", true},
            {"workspaceSymbolProvider", true},
            {"foldingRangeProvider", true}};
}

namespace {

json Symbols(const std::vector<Node>& nodes, const TextDocument& doc, Encoding e) {
    json out = json::array();
    for (const Node& n : nodes) {
        // A node without a string key has no name to show, so it is skipped together with its
        // children.
        if (!n.key || n.key->kind != Token::Kind::String) continue;
        // The range ends at the closing brace, else at the value, else at the key itself, so it
        // always contains the selection range, as the protocol demands.
        const std::size_t end = n.close ? n.close->end : n.value ? n.value->end : n.key->end;
        // The protocol does not allow an empty symbol name, so an empty key is shown as two
        // quotes.
        json s = {{"name", n.key->text.empty() ? "\"\"" : n.key->text},
                  {"kind", n.open ? 19 : 7},  // object, property
                  {"range", Range(doc, n.key->begin, end, e)},
                  {"selectionRange", Range(doc, n.key->begin, n.key->end, e)}};
        if (n.value) s["detail"] = n.value->text;
        if (n.open) s["children"] = Symbols(n.children, doc, e);
        out.push_back(std::move(s));
    }
    return out;
}

void Folds(const std::vector<Node>& nodes, const TextDocument& doc, json& out) {
    for (const Node& n : nodes) {
        // A block without its closing brace has no end line, so neither it nor the blocks inside
        // it can be folded.
        if (!n.open || !n.close) continue;
        // Only the lines are used and the columns dropped, so the encoding given here makes no
        // difference.
        const int b = doc.At(n.open->begin, Encoding::Utf8).line, e = doc.At(n.close->begin, Encoding::Utf8).line;
        if (e > b) out.push_back({{"startLine", b}, {"endLine", e}});
        Folds(n.children, doc, out);
    }
}

// A clip file's format, channels, rate and length as the library's reader sees them.
std::string ClipFacts(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "no such file";
    // The array starts as zeros, so a file shorter than four bytes matches no known mark and
    // counts as an unknown format.
    char magic[4] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    const std::string m(magic, sizeof magic);
    const char* format = m == "RIFF" ? "WAV" : m == "OggS" ? "Ogg Vorbis" : m == "fLaC" ? "FLAC" : "unknown format";
    hx::audio::SoundFileReader reader;
    if (!reader.Open(path.c_str())) return std::string(format) + ", which the audio library cannot read";
    char facts[160];
    const unsigned channels = reader.ChannelCount(), rate = reader.SampleRate();
    // SampleCount counts the samples of all channels together: 88,200 samples in 2 channels at
    // 44,100 Hz last 1 second. A zero count of channels or a zero rate gives 0 instead of a
    // division by zero.
    const double seconds = channels && rate ? static_cast<double>(reader.SampleCount()) / channels / rate : 0;
    std::snprintf(facts, sizeof facts, "%s, %u channel%s, %u Hz, %.3g s", format, channels, channels == 1 ? "" : "s", rate,
                  seconds);
    return facts;
}

// Up to 0.2 audio units the gain is full. For attn 0.8 at 100 game units, d is 3.81 and the gain
// 0.2 / (0.2 + 0.8 * 3.61), about 0.065, shown as 6%.
std::string Gain(double attn, double units) {
    const double d = units * kAudioUnitsPerGameUnit;
    const double gain = attn <= 0 ? 1.0 : d <= 0.2 ? 1.0 : 0.2 / (0.2 + attn * (d - 0.2));
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%%", gain * 100);
    return text;
}

// The clip files and folders under sound/ that continue typed.
json ClipItems(const std::string& game, const std::string& typed) {
    json items = json::array();
    const std::size_t slash = typed.find_last_of('/');
    // For "misc/ta" the folder is "misc/" and everything in it is listed; the "ta" is not used to
    // filter here.
    const std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    if (folder.find("..") != std::string::npos) return items;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list where the plain form
    // would throw.
    for (fs::directory_iterator it(fs::path(game) / "sound" / folder, ec), end; !ec && it != end; it.increment(ec)) {
        const bool dir = it->is_directory(ec);
        const std::string name = it->path().filename().string();
        // The label repeats the typed folder, since it stands for the whole token and not just its
        // last part. A folder ends in a slash, ready for the next name.
        items.push_back({{"label", folder + name + (dir ? "/" : "")}, {"kind", dir ? 19 : 17}});  // folder, file
    }
    return items;
}

}  // namespace

// Handles the two requests that need no cursor first, then finds the cursor's place, sorts it into
// kinds, and answers completion, hover or definition from those. A position that is missing or
// malformed throws std::invalid_argument, which the caller must turn into an error reply.
json Features::Answer(Server& server, const std::string& method, OpenDocument& doc, const json& params) {
    const Encoding enc = server.m_encoding;
    const Parsed parsed(doc.text.Text());
    if (method == "documentSymbol") return Symbols(parsed.nodes, doc.text, enc);
    if (method == "foldingRange") {
        json out = json::array();
        Folds(parsed.nodes, doc.text, out);
        return out;
    }
    // A discarded value says the method is not one of these, which is different from null, the
    // answer for a place with nothing to show.
    if (method != "completion" && method != "hover" && method != "definition") return json::value_t::discarded;

    const json& p = params.contains("position") ? params["position"] : json();
    if (!p.is_object() || !p.contains("line") || !p["line"].is_number_integer() || !p.contains("character") ||
        !p["character"].is_number_integer())
        throw std::invalid_argument("\"position\" must hold a line and a character");
    const std::size_t byte = doc.text.Offset(
        {static_cast<int>(std::clamp<long long>(p["line"].get<long long>(), 0, 1 << 30)),
         static_cast<int>(std::clamp<long long>(p["character"].get<long long>(), 0, 1 << 30))},
        enc);
    Spot spot;
    // The result is ignored, as outside all nodes spot stays empty and the tests below are false.
    Locate(parsed.nodes, byte, spot);
    const GameView game(server, doc);
    // A scene is known by its outermost key and not by its file name. It is tested first, so no
    // place counts as both scene and definition.
    const bool scene = !spot.blocks.empty() && Same(spot.blocks[0], "scene");
    const bool inDefinition = !scene && spot.blocks.size() >= 3 && Same(spot.blocks[1], "SoundDefs");
    const std::string text = spot.token ? spot.token->text : "";
    // The token's text up to the cursor, without the opening quote: a cursor after "misc/ta in
    // "misc/talk.wav" gives misc/ta. On or before the quote the length is 0, since the subtraction
    // would otherwise wrap around.
    const std::string typed =
        spot.token ? doc.text.Text().substr(spot.token->begin + (spot.token->quoted ? 1 : 0),
                                            byte > spot.token->begin + (spot.token->quoted ? 1 : 0)
                                                ? byte - spot.token->begin - (spot.token->quoted ? 1 : 0)
                                                : 0)
                   : "";
    const bool clipValue = !doc.game.empty() && inDefinition && spot.isValue &&
                           (IsClipKey(spot.key) || (spot.blocks.size() >= 4 && IsClipBlock(spot.blocks[3])));
    const bool soundValue = scene && spot.isValue && Same(spot.key, "sound");

    if (method == "completion") {
        json items = json::array();
        // Exactly three blocks means directly inside a sound; a fourth is a block such as the
        // clips, where the keys of a definition do not belong. No token is needed, so a blank line
        // offers the keys too.
        if (inDefinition && spot.blocks.size() == 3 && !spot.isValue) {
            for (int k = 0; k < hx::kDefinitionKeyCount; ++k)
                items.push_back({{"label", hx::kDefinitionKeyNames[k]},
                                 {"kind", 10},  // property
                                 {"detail", std::string("default ") + kKeyHelp[k].fallback},
                                 {"documentation", kKeyHelp[k].meaning}});
        } else if (inDefinition && spot.isValue && Same(spot.key, "channel")) {
            for (const auto& c : hx::ChannelNameTable)
                items.push_back({{"label", c.name}, {"kind", 20}, {"detail", std::to_string(c.number)}});
        } else if (inDefinition && spot.isValue && Same(spot.key, "attn")) {
            for (const auto& a : game.Attenuations()) items.push_back({{"label", a.name}, {"kind", 21}, {"detail", a.value}});
        } else if (clipValue) {
            items = ClipItems(doc.game, typed);
        } else if (soundValue) {
            for (const Definition& d : game.Sounds())
                items.push_back({{"label", d.name}, {"kind", 21}, {"detail", d.script + ":" + std::to_string(d.line)}});
        } else if (scene && spot.blocks.size() == 2 && Same(spot.blocks[1], "timeline") && !spot.isValue) {
            // Two blocks deep in a timeline the names of steps are offered; one deeper, the keys
            // of the step whose name is the third block.
            for (const std::string& k : server.m_scene.Steps()) items.push_back({{"label", k}, {"kind", 14}});
        } else if (scene && spot.blocks.size() == 3 && Same(spot.blocks[1], "timeline") && !spot.isValue) {
            for (const std::string& k : server.m_scene.Keys(spot.blocks[2])) items.push_back({{"label", k}, {"kind", 10}});
        }
        return {{"isIncomplete", false}, {"items", items}};
    }

    // Hover and definition need a token under the cursor; completion, answered above, does not.
    if (!spot.token) return nullptr;
    const json tokenRange = Range(doc.text, spot.token->begin, spot.token->end, enc);
    auto hover = [&](const std::string& markdown) {
        return json{{"contents", {{"kind", "markdown"}, {"value", markdown}}}, {"range", tokenRange}};
    };
    if (method == "hover") {
        if (inDefinition && spot.blocks.size() == 3 && !spot.isValue) {
            for (int k = 0; k < hx::kDefinitionKeyCount; ++k)
                if (Same(text, hx::kDefinitionKeyNames[k]))
                    return hover(std::string("**") + hx::kDefinitionKeyNames[k] + "**: " + kKeyHelp[k].meaning +
                                 "\n\ndefault: " + kKeyHelp[k].fallback + "; range: " + kKeyHelp[k].range);
        }
        if (inDefinition && spot.isValue && Same(spot.key, "channel")) {
            const hx::ChannelName* channel = hx::FindChannel(text.c_str());
            return hover(channel ? "**" + text + "**: channel " + std::to_string(channel->number)
                                 : "**" + text + "**: no channel of this name (letter case exact): the sound gets CHAN_AUTO");
        }
        if (inDefinition && spot.isValue && Same(spot.key, "blend")) {
            if (const Definition* d = game.Row(text))
                return hover("**" + d->name + "**: started with this sound; defined in " + d->script + " line " +
                             std::to_string(d->line));
            return hover("**" + text + "**: no definition of this name in the game's scripts");
        }
        if (inDefinition && spot.isValue && Same(spot.key, "attn")) {
            // Attenuation names are compared with their letter case, unlike sound names and keys,
            // both here and in the jump below.
            for (const auto& a : game.Attenuations())
                if (a.name == text) {
                    char* end = nullptr;
                    const double v = std::strtod(a.value.c_str(), &end);
                    std::string out = "**" + a.name + "** = " + a.value;
                    // Gains are shown only when strtod read some number and it is finite;
                    // otherwise the hover gives just the name and the text of its value.
                    if (end != a.value.c_str() && std::isfinite(v))
                        out += "\n\ngain at 100 units: " + Gain(v, 100) + ", at 500: " + Gain(v, 500) + ", at 1,000: " +
                               Gain(v, 1000);
                    return hover(out);
                }
        }
        if (clipValue) {
            std::string state = "not named by the last check";
            for (const json& row : game.Table()) {
                // The table is JSON from elsewhere, so the shape of each row is tested before it
                // is read: asking a const json object for a missing key is undefined.
                if (!row.is_object() || !row.contains("clips") || !row["clips"].is_object()) continue;
                for (const auto& [group, g] : row["clips"].items()) {
                    auto has = [&](const char* key) {
                        return g.is_object() && g.contains(key) && g[key].is_array() &&
                               std::find(g[key].begin(), g[key].end(), json(text)) != g[key].end();
                    };
                    // One row or group that lists the clip as found settles it, even when another
                    // lists it as missing, whichever comes first. The name must match exactly.
                    if (has("found")) state = "loads";
                    else if (has("missing") && state != "loads") state = "does not load";
                }
            }
            return hover("**sound/" + text + "**: " + state + "\n\n" + ClipFacts((fs::path(doc.game) / "sound" / text).string()));
        }
        if (soundValue) {
            if (const Definition* d = game.Row(text))
                return hover("**" + d->name + "**: defined in " + d->script + " line " + std::to_string(d->line));
            return hover("**" + text + "**: no definition of this name in the game's scripts");
        }
        return nullptr;
    }

    // definition
    if (spot.isDirective || (spot.isValue && (spot.key == "#include" || spot.key == "#base"))) {
        const fs::path here = fs::path(doc.path).parent_path();
        // The first file that exists wins: beside this document, then in the game's scripts
        // folder, then from the game's own folder.
        for (const fs::path& candidate : {here / text, fs::path(doc.game) / "scripts" / text, fs::path(doc.game) / text}) {
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return LineLocation(candidate.lexically_normal().string(), 0);
        }
        return nullptr;
    }
    if (clipValue) {
        std::error_code ec;
        const fs::path file = fs::path(doc.game) / "sound" / text;
        return fs::is_regular_file(file, ec) ? LineLocation(file.string(), 0) : json(nullptr);
    }
    if (soundValue || (inDefinition && spot.isValue && Same(spot.key, "blend"))) {
        const Definition* d = game.Row(text);
        if (!d) return nullptr;
        return LineLocation(doc.game + "/" + d->script, std::max(0, d->line - 1));
    }
    if (inDefinition && spot.isValue && Same(spot.key, "attn")) {
        // The offsets of Attenuations are turned into a line with the main script's text, which
        // may be another file than the one with the cursor.
        const std::string main = game.MainText();
        for (const auto& a : game.Attenuations())
            if (a.name == text) return LineLocation(doc.game + "/" + kMainScript, TextDocument(main).At(a.offset, enc).line);
    }
    return nullptr;
}

// Searches the definitions of every game the server knows, whichever document is open. A query
// matches any part of a name, letter case aside, and a missing or empty one matches all names.
json Features::WorkspaceSymbols(Server& server, const json& params) {
    const std::string query = Lower(params.is_object() && params.contains("query") && params["query"].is_string()
                                        ? params["query"].get<std::string>()
                                        : "");
    json out = json::array();
    for (const auto& [dir, state] : server.m_games) {
        for (const Definition& d : state.definitions) {
            if (Lower(d.name).find(query) == std::string::npos) continue;
            out.push_back({{"name", d.name},
                           {"kind", 14},  // constant
                           {"location", LineLocation(dir + "/" + d.script, std::max(0, d.line - 1))}});
        }
    }
    return out;
}

}  // namespace hxlsp
