// hxhost lsp: an input is either a byte stream read as framed messages (its
// first byte even), or (odd) a sequence of edits and requests on an open
// main script, with a check report made of the same bytes turned into
// diagnostics. Checks run /bin/false, so a check's failure is reported too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/Diagnostics.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"
#include "support/FuzzBytes.h"
#include "support/InputFile.h"

namespace {

using nlohmann::json;

// Both are set once in LLVMFuzzerInitialize and shared by every input. g_Game lies inside
// g_Scratch, so removing g_Scratch at exit removes the game too.
std::string g_Scratch, g_Game;
int g_Null = -1;
hxfuzz::InputFile* g_Input = nullptr;

// The length is one byte modulo most, so at most most - 1: with most 8, a byte of 10 asks for 2
// bytes. The string uses the count Take reports, not the length asked for. most must not be 0.
std::string Text(hxfuzz::Bytes& bytes, std::size_t most) {
    std::size_t taken = 0;
    const std::uint8_t* p = bytes.Take(bytes.U8() % most, &taken);
    return std::string(reinterpret_cast<const char*>(p), taken);
}

json At(hxfuzz::Bytes& bytes) { return {{"line", bytes.U8() % 40}, {"character", bytes.U8() % 80}}; }

void Stream(hxlsp::Server& server, const std::uint8_t* data, std::size_t size) {
    g_Input->Write(data, size);
    const int fd = open(g_Input->Path().c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    hxlsp::FrameReader reader(fd);
    // Frames that are neither End nor Message are passed over and reading goes on; Handle
    // returning false ends the loop early.
    for (hxlsp::Frame f = reader.Next(); f.kind != hxlsp::Frame::Kind::End; f = reader.Next())
        if (f.kind == hxlsp::Frame::Kind::Message && !server.Handle(f.body)) break;
    close(fd);
    server.RunDueChecks();
}

// Without an id this is a JSON-RPC notification, which gets no response; Request adds the id.
json Message(const char* method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}
json Request(int id, const std::string& method, json params) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// Keeps the protocol's order: initialize, didOpen, up to 32 operations, then shutdown and exit.
void Edits(hxlsp::Server& server, hxfuzz::Bytes& bytes) {
    const std::string uri = "file://" + g_Game + "/scripts/sounds.txt";
    const json document = {{"uri", uri}};
    // Text cut from the input may not be valid UTF-8, and dump throws on that by default; replace
    // substitutes U+FFFD.
    auto send = [&](const json& m) { server.Handle(m.dump(-1, ' ', false, json::error_handler_t::replace)); };
    json init = {{"rootUri", "file://" + g_Game}, {"capabilities", json::object()},
                 {"initializationOptions", {{"debounceMs", 0}}}};
    if (bytes.U8() & 1) init["capabilities"]["general"]["positionEncodings"] = json::array({"utf-8"});
    send(Request(1, "initialize", init));
    const std::string text = Text(bytes, 255);
    json opened = document;
    opened["languageId"] = "hx";
    opened["version"] = 1;
    opened["text"] = text;
    send(Message("textDocument/didOpen", {{"textDocument", opened}}));
    const char* const kRequests[] = {"completion", "hover", "definition", "documentSymbol", "foldingRange"};
    // Versions go on from didOpen's 1 and rise only with a change. Request ids run from 2 to 33,
    // clear of initialize's 1 and shutdown's 999.
    for (int version = 2, n = 0; !bytes.Empty() && n < 32; ++n) {
        // The low two bits choose the operation and higher bits its variant: 13 gives 13 % 4 = 1
        // and (13 >> 2) % 5 = 3, a documentSymbol request.
        const std::uint8_t op = bytes.U8();
        if (op % 4 == 0) {
            json change = {{"text", Text(bytes, 32)}};
            // Without a range the text replaces the whole document. The two ends are drawn
            // independently, so the end may come before the start.
            if (op & 4) change["range"] = {{"start", At(bytes)}, {"end", At(bytes)}};
            json versioned = document;
            versioned["version"] = version++;
            send(Message("textDocument/didChange", {{"textDocument", versioned}, {"contentChanges", json::array({change})}}));
        } else if (op % 4 == 1) {
            send(Request(n + 2, std::string("textDocument/") + kRequests[(op >> 2) % 5],
                         {{"textDocument", document}, {"position", At(bytes)}}));
        } else if (op % 4 == 2) {
            send(Request(n + 2, "workspace/symbol", {{"query", Text(bytes, 8)}}));
        } else {
            server.RunDueChecks();
        }
    }
    // A report of problems at any place, turned into diagnostics on the text.
    json problems = json::array();
    for (int i = 0; i < 8 && !bytes.Empty(); ++i) {
        const char* const kKinds[] = {"include", "blend-cycle", "parse-error"};
        json p = {{"kind", kKinds[bytes.U8() % 3]}, {"severity", bytes.U8() & 1 ? "warning" : "error"}};
        p["file"] = Text(bytes, 24);
        p["line"] = static_cast<int>(bytes.U16()) - 100;
        p["message"] = Text(bytes, 40);
        p["sound"] = Text(bytes, 8);
        p["caused_by"] = static_cast<int>(bytes.U8()) - 4;
        problems.push_back(std::move(p));
    }
    // Built from the text as first opened, not as edited. It must outlive the CheckDiagnostics
    // call, whose callback returns its address for every path.
    const hxlsp::TextDocument doc(text);
    const std::vector<hxlsp::Definition> definitions{{"a", "scripts/sounds.txt", "b", 3}, {"b", "", "a", -1}};
    hxlsp::CheckDiagnostics({{"problems", problems}}, definitions, [&](const std::string&) { return &doc; },
                            hxlsp::Encoding::Utf16, g_Game, "/shadow");
    send({{"jsonrpc", "2.0"}, {"id", 999}, {"method", "shutdown"}});
    send({{"jsonrpc", "2.0"}, {"method", "exit"}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/fuzz-lsp-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    g_Scratch = dir;
    g_Game = g_Scratch + "/game";
    std::filesystem::create_directories(g_Game + "/scripts");
    std::filesystem::create_directories(g_Game + "/sound/a");
    std::ofstream(g_Game + "/scripts/sounds.txt") << "\"sounds\" { \"attenuations\" { \"N\" \"1\" } \"SoundDefs\" { } }\n";
    std::ofstream(g_Game + "/sound/a/b.wav") << "RIFF";
    // Registered after g_Scratch is constructed, so it runs before that string is destroyed. The
    // error_code overload reports failure without throwing.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_Scratch, ec);
    });
    g_Null = open("/dev/null", O_WRONLY);
    g_Input = new hxfuzz::InputFile("lsp");
    return g_Null < 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Built anew for each input, so documents opened by one input are not open in the next.
    hxlsp::Server server(g_Null, "/bin/false", g_Scratch + "/server");
    if (data[0] % 2 == 0) {
        Stream(server, data + 1, size - 1);
    } else {
        hxfuzz::Bytes bytes(data + 1, size - 1);
        Edits(server, bytes);
    }
    return 0;
}
