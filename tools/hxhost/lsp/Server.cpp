/*
 * Runs a language server over framed JSON-RPC messages: one thread reads frames into a queue, and
 * the thread in Run handles them, so the documents and game states need no lock. Opening, editing,
 * saving or closing a file only records when its game is due for a check. Run does the due checks
 * once its queue is empty, and CheckGame then publishes the problems for the game's files.
 * Requests are answered from the open documents and from what the last check left in the game's
 * state.
 */
#include "Server.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "Diagnostics.h"
#include "Features.h"
#include "Framing.h"
#include "ProjectVersion.h"
#include "Scene.h"
#include "ScriptTokens.h"
#include "Uri.h"

namespace hxlsp {

using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601, kInvalidParams = -32602,
              kInternalError = -32603, kServerNotInitialized = -32002;

// Thrown for parameters of the wrong shape. Handle answers a request with kInvalidParams and drops
// a notification silently.
struct BadParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives a shared null for a missing key or a value that is no object, so lookups can be chained
// without tests between them. The reference points into j, which must outlive it.
const json& Member(const json& j, const char* key) {
    static const json kNull;
    if (!j.is_object()) return kNull;
    auto it = j.find(key);
    return it == j.end() ? kNull : *it;
}
std::string String(const json& j, const char* key) {
    // A missing key comes back as null here and so throws as well.
    const json& v = Member(j, key);
    if (!v.is_string()) throw BadParams(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}

// Bytes that are not valid UTF-8 are replaced; the default handling would throw while a reply is
// being built.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The game-relative form of path, "" when it is not under game.
std::string Within(const std::string& game, const std::string& path) {
    // Works on the spelling alone, without asking the disk: under /g, /g/scripts/a.txt gives
    // scripts/a.txt, while /h/a.txt gives ../h/a.txt and so "".
    const fs::path rel = fs::path(path).lexically_relative(game);
    const std::string r = rel.generic_string();
    if (rel.empty() || r == "." || r.rfind("..", 0) == 0) return "";
    return r;
}

}  // namespace

Server::Server(int out, std::string program, std::string scratch)
    : m_out(out), m_program(program), m_scratch(scratch), m_check(program, scratch + "/check"),
      m_scene(scratch + "/vocabulary") {}

void Server::Write(const std::string& body) {
    // After the first failed write nothing more is tried; Run sees the flag and ends its loop.
    if (!m_outputGone && !WriteFrame(m_out, body)) m_outputGone = true;
}

void Server::Reply(const json& id, json result) {
    Write(Dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}
void Server::ReplyError(const json& id, int code, const std::string& message) {
    Write(Dump({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}));
}
void Server::Notify(const std::string& method, json params) {
    Write(Dump({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
}

// Returns false only for exit, which ends Run's loop; whatever else arrives, even if malformed,
// keeps the server going. Messages without an id are notifications and get no reply.
bool Server::Handle(const std::string& body) {
    // With exceptions turned off, text that cannot be parsed gives a discarded value.
    const json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        ReplyError(nullptr, kParseError, "the message is not JSON");
        return true;
    }
    const json& id = Member(message, "id");
    const json& method = Member(message, "method");
    const bool hasId = message.is_object() && message.contains("id");
    if (!message.is_object() || !method.is_string() || (hasId && !id.is_string() && !id.is_number_integer())) {
        // A reply to a request of ours (we send none) or a malformed message.
        if (message.is_object() && !message.contains("method") && (message.contains("result") || message.contains("error")))
            return true;
        ReplyError(hasId && (id.is_string() || id.is_number_integer()) ? id : json(nullptr), kInvalidRequest,
                   "not a request or notification: needs a string \"method\" and a number or string \"id\"");
        return true;
    }
    const std::string name = method.get<std::string>();
    const json& params = Member(message, "params");
    if (!hasId) {
        // Tested before the initialized state, so a client can end the server at any time. The
        // status is 0 only when shutdown came first.
        if (name == "exit") {
            m_exitStatus = m_shutdown ? 0 : 1;
            return false;
        }
        if (!m_initialized && name != "initialized") return true;
        try {
            Notification(name, params);
        } catch (const std::exception&) {
            // A notification has no reply: a malformed one changes nothing.
        }
        return true;
    }
    if (name == "initialize") {
        if (m_initialized) return ReplyError(id, kInvalidRequest, "initialize was already received"), true;
        try {
            Reply(id, Initialize(params));
            // Set only after Initialize succeeded, so a client whose initialize was refused may
            // send it again.
            m_initialized = true;
        } catch (const std::exception& e) {
            ReplyError(id, kInvalidParams, e.what());
        }
        return true;
    }
    if (!m_initialized) return ReplyError(id, kServerNotInitialized, "the server is not initialized yet"), true;
    if (m_shutdown) return ReplyError(id, kInvalidRequest, "the server is shut down: only exit is taken"), true;
    try {
        json result = Request(name, params);
        // A discarded value marks an unknown method. Null cannot serve for that, since it is the
        // proper result of shutdown.
        if (result.is_discarded()) return ReplyError(id, kMethodNotFound, "unknown method " + name), true;
        Reply(id, std::move(result));
    } catch (const BadParams& e) {
        // The order of the handlers matters: the last one would also catch the two special types
        // and report a client's mistake as an internal error.
        ReplyError(id, kInvalidParams, e.what());
    } catch (const json::exception& e) {
        ReplyError(id, kInvalidParams, e.what());
    } catch (const std::exception& e) {
        ReplyError(id, kInternalError, e.what());
    }
    return true;
}

json Server::Initialize(const json& params) {
    const json& encodings = Member(Member(Member(params, "capabilities"), "general"), "positionEncodings");
    // UTF-8 positions are used only when the client offers them. The choice is told back below and
    // holds for every position exchanged afterwards.
    if (encodings.is_array())
        for (const json& e : encodings)
            if (e == "utf-8") m_encoding = Encoding::Utf8;
    // The first workspace folder wins, then rootUri, then rootPath, which is a plain path and
    // needs no conversion. With none of them m_root is left as it is, and GameOf then relies on
    // the main script alone.
    const json& folders = Member(params, "workspaceFolders");
    if (folders.is_array() && !folders.empty() && Member(folders[0], "uri").is_string())
        m_root = UriToPath(folders[0]["uri"].get<std::string>());
    else if (Member(params, "rootUri").is_string())
        m_root = UriToPath(params["rootUri"].get<std::string>());
    else if (Member(params, "rootPath").is_string())
        m_root = params["rootPath"].get<std::string>();
    const json& debounce = Member(Member(params, "initializationOptions"), "debounceMs");
    // A value outside 0 to 10000, or one that is no integer, is ignored and the pause already set
    // stays.
    if (debounce.is_number_integer() && debounce.get<long long>() >= 0 && debounce.get<long long>() <= 10000)
        m_debounce = std::chrono::milliseconds(debounce.get<long long>());
    json capabilities = Features::Capabilities();
    capabilities["positionEncoding"] = m_encoding == Encoding::Utf8 ? "utf-8" : "utf-16";
    // Saves are asked to bring the text along, which Notification then puts in place of the kept
    // one.
    capabilities["textDocumentSync"] = {{"openClose", true}, {"change", 2}, {"save", {{"includeText", true}}}};
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "hxhost lsp"}, {"version", HX_VERSION}}}};
}

json Server::Request(const std::string& method, const json& params) {
    if (method == "shutdown") {
        // Only sets the flag: Handle refuses later requests, and exit then ends with status 0.
        m_shutdown = true;
        return nullptr;
    }
    if (method == "workspace/symbol") return Features::WorkspaceSymbols(*this, params);
    if (method.rfind("textDocument/", 0) == 0) {
        OpenDocument* doc = Find(params);
        if (!doc) throw BadParams("the document is not open");
        // Cuts off "textDocument/", which is 13 characters long, so "textDocument/hover" is
        // answered as "hover".
        return Features::Answer(*this, method.substr(13), *doc, params);
    }
    return json::value_t::discarded;
}

void Server::Notification(const std::string& method, const json& params) {
    if (method == "textDocument/didOpen") Opened(params);
    else if (method == "textDocument/didChange") Changed(params);
    else if (method == "textDocument/didClose") Closed(params);
    else if (method == "textDocument/didSave") {
        if (OpenDocument* doc = Find(params)) {
            // The saved text replaces the kept one, so the two agree again even if an edit was
            // dropped.
            if (Member(params, "text").is_string()) doc->text.SetText(params["text"].get<std::string>());
            if (!doc->game.empty()) Want(doc->game, std::chrono::milliseconds(0));
        }
    }
}

OpenDocument* Server::Find(const json& params) {
    const std::string uri = String(Member(params, "textDocument"), "uri");
    // Documents are found by the exact URI string they were opened with; another spelling of the
    // same path does not match.
    auto it = m_docs.find(uri);
    return it == m_docs.end() ? nullptr : &it->second;
}

// Finds the nearest folder above path that holds the main script. For /g/scripts/a/b.txt it tries
// /g/scripts/a, /g/scripts, /g and then /.
std::string Server::GameOf(const std::string& path) const {
    auto holdsMain = [&](const fs::path& dir) {
        std::error_code ec;
        if (fs::is_regular_file(dir / kMainScript, ec)) return true;
        // A main script that is open but not yet on disk counts too, so a new game is recognised
        // before its first save.
        for (const auto& [uri, doc] : m_docs)
            if (fs::path(doc.path) == dir / kMainScript) return true;
        return false;
    };
    for (fs::path dir = fs::path(path).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (holdsMain(dir)) return dir.string();
        // The root folder is its own parent, so without this stop the walk would not end.
        if (dir == dir.root_path()) break;
    }
    // Without a main script above it, a file inside the workspace belongs to the workspace folder
    // itself.
    if (!m_root.empty() && !Within(m_root, path).empty()) return fs::path(m_root).lexically_normal().string();
    return "";
}

bool Server::IsScene(const OpenDocument& doc) const {
    std::vector<Token> tokens = Tokenize(doc.text.Text());
    // The first token decides, quoted or not. Comments give no tokens, so they may stand before
    // it.
    return !tokens.empty() && tokens[0].kind == Token::Kind::String && tokens[0].text == "scene";
}

void Server::Opened(const json& params) {
    const json& item = Member(params, "textDocument");
    const std::string uri = String(item, "uri");
    OpenDocument doc;
    doc.text.SetText(String(item, "text"));
    doc.version = Member(item, "version").is_number_integer() ? item["version"].get<int>() : 0;
    doc.path = fs::path(UriToPath(uri)).lexically_normal().string();
    // Stored before GameOf is asked, because GameOf also looks through the open documents: a main
    // script just opened must find itself there.
    OpenDocument& d = m_docs[uri] = std::move(doc);
    if (d.path.empty()) return;  // not a file (an unsaved new buffer): nothing to check it in
    d.game = GameOf(d.path);
    // The game stays empty for such a document, so later edits and saves update its text but start
    // no check.
    if (d.game.empty()) {
        json diagnostic = {{"range", RangeJson(&d.text, 0, {0, 0}, m_encoding)},
                           {"severity", 2},
                           {"code", "no-game"},
                           {"source", "hxhost lsp"},
                           {"message", "this file is in no game directory: no folder above it holds scripts/sounds.txt"}};
        Write(Dump({{"jsonrpc", "2.0"},
                                {"method", "textDocument/publishDiagnostics"},
                                {"params", {{"uri", uri}, {"version", d.version}, {"diagnostics", json::array({diagnostic})}}}}));
        return;
    }
    Want(d.game, std::chrono::milliseconds(0));
}

void Server::Changed(const json& params) {
    OpenDocument* doc = Find(params);
    if (!doc) return;
    const json& changes = Member(params, "contentChanges");
    if (!changes.is_array()) throw BadParams("\"contentChanges\" must be an array");
    // Applied in the order given, as each range refers to the text the change before it left
    // behind.
    for (const json& c : changes) {
        const std::string text = String(c, "text");
        const json& range = Member(c, "range");
        // A change without a range carries the whole new text.
        if (range.is_null()) {
            doc->text.SetText(text);
            continue;
        }
        auto position = [&](const char* key) {
            const json& p = Member(range, key);
            const json& line = Member(p, "line");
            const json& character = Member(p, "character");
            if (!line.is_number_integer() || !character.is_number_integer()) throw BadParams("a change's range is malformed");
            // Limits the numbers before they are narrowed to int: -5 becomes 0 and 5000000000
            // becomes 1073741824.
            auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 1 << 30)); };
            return Position{clamp(line.get<long long>()), clamp(character.get<long long>())};
        };
        doc->text.Replace(position("start"), position("end"), text, m_encoding);
    }
    const json& version = Member(Member(params, "textDocument"), "version");
    if (version.is_number_integer()) doc->version = version.get<int>();
    if (!doc->game.empty()) Want(doc->game, m_debounce);
}

void Server::Closed(const json& params) {
    const std::string uri = String(Member(params, "textDocument"), "uri");
    auto it = m_docs.find(uri);
    if (it == m_docs.end()) return;
    // Copied, because erasing the document destroys the string.
    const std::string game = it->second.game;
    m_docs.erase(it);
    // Its diagnostics go with it unless the game's check still reports them (from the file on disk).
    Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    if (!game.empty()) {
        // The client was just sent an empty list for this file, so the next check need not clear
        // it again.
        m_games[game].published.erase(Within(game, UriToPath(uri)));
        Want(game, std::chrono::milliseconds(0));
    }
}

// Sets when the game is checked next. With a pause of 300 ms, edits at 0 and 200 ms make it due at
// 500 ms, and a save at 250 ms moves it forward to 250 ms.
void Server::Want(const std::string& game, std::chrono::milliseconds after) {
    GameState& state = m_games[game];
    // The texts changed, so the kept sound table is dropped and SoundTable must run a check to
    // build it again.
    state.table = nullptr;
    const auto at = Clock::now() + after;
    // Typing pushes a pending check on; an open or a save does not wait for it.
    if (after.count() == 0 && state.due && *state.due < at) return;
    state.due = at;
}

// Runs each check whose time has come and returns the earliest time still ahead, or nothing when
// no game is waiting; Run sleeps until then.
std::optional<Clock::time_point> Server::RunDueChecks() {
    std::optional<Clock::time_point> next;
    for (auto& [game, state] : m_games) {
        if (!state.due) continue;
        if (*state.due <= Clock::now()) {
            // Cleared before the check, so one that throws is not due again at once and waits for
            // the next Want.
            state.due.reset();
            try {
                // CheckGame looks the game up in m_games again. The entry exists already, so
                // nothing is inserted while this loop walks the map.
                CheckGame(game);
            } catch (const std::exception& e) {
                // Whatever went wrong is said where the modder looks; the server goes on.
                for (auto& [uri, doc] : m_docs)
                    if (doc.game == game)
                        Publish(doc.path, doc.version,
                                json::array({{{"range", RangeJson(&doc.text, 0, {0, 0}, m_encoding)},
                                              {"severity", 1},
                                              {"code", "check-failed"},
                                              {"source", "hxhost lsp"},
                                              {"message", std::string("the check could not be shown: ") + e.what()}}}));
            }
        } else if (!next || *state.due < *next) {
            next = state.due;
        }
    }
    return next;
}

void Server::Publish(const std::string& path, int version, json diagnostics) {
    json params = {{"uri", PathToUri(path)}, {"diagnostics", std::move(diagnostics)}};
    // A version of -1 means the file is not open, and the field is left out.
    if (version >= 0) params["version"] = version;
    Notify("textDocument/publishDiagnostics", std::move(params));
}

// The scene reader takes a path, so the open text is first written to a scratch file with the
// document's own file name and read from there.
void Server::PublishScene(OpenDocument& doc) {
    const fs::path scratch = fs::path(m_scratch) / "scene" / fs::path(doc.path).filename();
    std::error_code ec;
    fs::create_directories(scratch.parent_path(), ec);
    std::string problems;
    {
        std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
        file.write(doc.text.Text().data(), static_cast<std::streamsize>(doc.text.Text().size()));
        // A failed write becomes the problem text itself and the load is skipped, so what is left
        // in the scratch file is not reported as the document's state.
        if (!file.flush()) problems = "scene: its text could not be written to " + scratch.string() + " to be read\n";
    }
    if (problems.empty()) {
        hxhost::Scene scene;
        problems = hxhost::LoadScene(scratch.string(), scene);
    }
    // The problems come from the scratch copy, so its path goes along with the document's real
    // one.
    json diagnostics = SceneDiagnostics(problems, doc.text, m_encoding, scratch.string(), doc.path);
    Publish(doc.path, doc.version, std::move(diagnostics));
}

// Checks one game with its open texts in place of the files on disk, then brings the client's
// problem lists up to date: new lists are sent, and files that no longer have problems get an
// empty one.
void Server::CheckGame(const std::string& game) {
    GameState& state = m_games[game];
    std::map<std::string, std::string> buffers;
    std::map<std::string, OpenDocument*> open;  // path within the game -> document
    std::set<std::string> scenes;
    for (auto& [uri, doc] : m_docs) {
        if (doc.game != game) continue;
        const std::string rel = Within(game, doc.path);
        if (rel.empty()) continue;
        buffers[rel] = doc.text.Text();
        open[rel] = &doc;
        if (IsScene(doc)) scenes.insert(rel);
    }
    // Must come before the check, which takes the scripts found here as input.
    Survey survey = m_survey.Take(game, buffers, scenes);
    const CheckRun run = m_check.Run(game, buffers, survey.added, true);
    state.added = survey.added;
    state.definitions = std::move(survey.definitions);
    state.table = nullptr;  // the sound table of the texts before
    std::map<std::string, json> diagnostics;
    if (run.ok) {
        // Only a successful run replaces the report; after a failed one the last good report stays
        // for the features to use.
        state.report = run.report;
        std::map<std::string, TextDocument> disk;
        // Open text comes first, then files already read during this check, then the disk. Growing
        // a map does not move its entries, so the pointers handed out stay good until the block
        // ends.
        TextOf text = [&](const std::string& rel) -> const TextDocument* {
            if (auto it = open.find(rel); it != open.end()) return &it->second->text;
            if (auto it = disk.find(rel); it != disk.end()) return &it->second;
            std::string bytes;
            if (rel.find("..") != std::string::npos || !ReadFile(game + "/" + rel, bytes)) return nullptr;
            return &disk.emplace(rel, TextDocument(std::move(bytes))).first->second;
        };
        diagnostics = CheckDiagnostics(run.report, state.definitions, text, m_encoding, game, Member(run.report, "game").is_string()
                                                                              ? run.report["game"].get<std::string>()
                                                                              : std::string());
    } else {
        for (const auto& [rel, doc] : open)
            diagnostics[rel].push_back({{"range", RangeJson(&doc->text, 0, {0, 0}, m_encoding)},
                                        {"severity", 1},
                                        {"code", "check-failed"},
                                        {"source", "hxhost lsp"},
                                        {"message", run.failure}});
    }
    std::set<std::string> now;
    for (auto& [rel, list] : diagnostics) {
        auto o = open.find(rel);
        // A new list replaces the client's old one for that file, so a scene's list is sent from
        // one place only, PublishScene below.
        if (o != open.end() && IsScene(*o->second)) continue;
        now.insert(rel);
        Publish(game + "/" + rel, o == open.end() ? -1 : o->second->version, std::move(list));
    }
    // Clears files that had problems last time and have none now: with a and b before and only b
    // now, a gets an empty list. Open files are left to the next loop.
    for (const std::string& rel : state.published)
        if (!now.count(rel) && !open.count(rel)) Publish(game + "/" + rel, -1, json::array());
    // Each open document gets a list on each check, even an empty one, so an outdated problem
    // cannot stay on screen.
    for (const auto& [rel, doc] : open) {
        if (IsScene(*doc)) PublishScene(*doc);
        else if (!now.count(rel)) Publish(doc->path, doc->version, json::array());
    }
    state.published = std::move(now);
}

// Builds the table on first use and keeps it until Want or CheckGame drops it, so a caller should
// not hold the reference across either. It relies on the added scripts stored by the last
// CheckGame.
const json& Server::SoundTable(const std::string& game) {
    GameState& state = m_games[game];
    if (state.table.is_null()) {
        std::map<std::string, std::string> buffers;
        for (const auto& [uri, doc] : m_docs)
            if (doc.game == game)
                if (const std::string rel = Within(game, doc.path); !rel.empty()) buffers[rel] = doc.text.Text();
        const CheckRun run = m_check.Run(game, buffers, state.added, false);
        // A failed run is kept as an empty array, not null, so repeated requests do not start the
        // same failing check again.
        state.table = run.ok && run.report.contains("sounds") ? run.report["sounds"] : json::array();
    }
    return state.table;
}

// Returns the exit status: the one set by exit, or 1 when the input ends or the client stops
// reading first.
int Server::Run(int in) {
    struct Queue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<Frame> frames;
        bool ended = false;
    };
    // Shared with the reader, which may outlive this call (blocked on input).
    auto queue = std::make_shared<Queue>();
    std::mutex& mutex = queue->mutex;
    std::condition_variable& ready = queue->ready;
    std::deque<Frame>& frames = queue->frames;
    // The reader keeps taking messages while a check runs.
    std::thread reader([queue, in] {
        FrameReader frameReader(in);
        for (;;) {
            Frame f = frameReader.Next();
            std::lock_guard lock(queue->mutex);
            // Read before the frame is moved into the queue; f must not be relied on afterwards.
            const bool end = f.kind == Frame::Kind::End;
            queue->frames.push_back(std::move(f));
            queue->ready.notify_one();
            if (end) {
                // Set under the lock as the reader's last act, so Run can tell whether joining the
                // thread would block.
                queue->ended = true;
                return;
            }
        }
    });
    int status = 1;  // the input ended without exit
    // Every message already read is taken before a check runs, so edits
    // that came during a check are checked together.
    for (bool done = false; !done;) {
        std::deque<Frame> batch;
        {
            std::unique_lock lock(mutex);
            if (frames.empty()) {
                // The lock is released during the checks, or the reader could not add messages
                // meanwhile.
                lock.unlock();
                const std::optional<Clock::time_point> next = RunDueChecks();
                lock.lock();
                // Looked at again because messages may have arrived during the checks; their
                // notice has already passed, so they must be taken without waiting.
                if (frames.empty()) {
                    // When the time runs out the batch is empty, and the next turn of the loop
                    // runs the check that is now due.
                    if (next) ready.wait_until(lock, *next, [&] { return !frames.empty(); });
                    else ready.wait(lock, [&] { return !frames.empty(); });
                }
            }
            batch.swap(frames);
        }
        for (Frame& f : batch) {
            if (m_outputGone) {
                // Nothing more can reach the client.
                std::fprintf(stderr, "hxhost lsp: the client no longer reads messages\n");
                done = true;
                break;
            }
            if (f.kind == Frame::Kind::End) {
                done = true;
                break;
            }
            // A bad header costs only this frame: it is answered without an id, and the loop goes
            // on with the next one.
            if (f.kind == Frame::Kind::BadHeader) {
                ReplyError(nullptr, kParseError, "malformed header: " + f.error);
                continue;
            }
            if (!Handle(f.body)) {
                status = m_exitStatus;
                done = true;
                break;
            }
        }
    }
    // The reader is blocked on input the client may never close: it goes with the process.
    bool ended = false;
    {
        std::lock_guard lock(mutex);
        ended = queue->ended;
    }
    // After the End frame the reader returns, so join is short. Otherwise it is detached, and its
    // share in the queue keeps that alive for it.
    if (ended) reader.join();
    else reader.detach();
    return status;
}

int RunLsp() {
    // Messages own standard output: anything else printed goes to standard error.
    // Close-on-exec: the checks it starts must not hold the client's channel.
    const int out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (out < 0 || ::dup2(2, 1) < 0) {
        std::fprintf(stderr, "hxhost lsp: standard output could not be taken for messages\n");
        return 2;
    }
    char exe[4096];
    // readlink adds no terminating zero, so the path is later built from exe with the length n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        std::fprintf(stderr, "hxhost lsp: the hxhost executable could not be found\n");
        return 2;
    }
    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    // mkdtemp writes the chosen name over the six X characters, so scratch holds the real folder
    // afterwards.
    std::string scratch = (temporary / "hxhost-lsp-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::fprintf(stderr, "hxhost lsp: no scratch folder could be made in %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return 2;
    }
    // Ended by the editor (a stop signal): the scratch folder goes first. The
    // signals wait for one thread (blocked in all others, before any starts);
    // a client that closed its end makes a write fail, not the process end.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, signal);
    // Threads inherit this mask, so it must be set before the waiting thread and the reader start;
    // otherwise a signal could end the process there and leave the folder behind.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([stops, scratch] {
        int signal = 0;
        if (sigwait(&stops, &signal) != 0) return;
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        // Leaves at once without running destructors, as the main thread may still be in the
        // middle of a check. SIGTERM, number 15, gives status 143.
        std::_Exit(128 + signal);
    }).detach();
    int status = 1;
    {
        // The inner block destroys the server before its scratch folder is removed below.
        Server server(out, std::string(exe, static_cast<std::size_t>(n)), scratch);
        status = server.Run(0);
    }
    fs::remove_all(scratch, ec);
    return status;
}

}  // namespace hxlsp
