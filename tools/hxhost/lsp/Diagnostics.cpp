/*
 * Turns the problems of a check report, and the scene reader's lines of text, into the JSON
 * diagnostics an editor shows. Each problem is first given a file and a line, then a byte span on
 * that line found by searching for the names its message mentions, and last columns in the
 * editor's encoding. Check problems also get links to related places, drawn from three sources:
 * the report's own cause index, include messages that name other files, and the definitions that
 * share a sound's name. Lines count from 1 in the reports and from 0 in the JSON.
 */
#include "Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <unordered_map>

#include "Uri.h"

namespace hxlsp {

using nlohmann::json;

namespace {

constexpr int kError = 1, kWarning = 2;

// The search goes on after the inserted text, so a replacement that contains from is not replaced
// again. An empty from would match everywhere without end, hence the early return.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Works byte by byte and keeps the length, so an offset found in the lowered text also holds in
// the original. The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A missing key, a value of another type and a j that is not an object all give "", so callers can
// ask before they check is_object.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int Int(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Where a token "name" (quoted or bare) sits on line; npos when not there.
std::pair<std::size_t, std::size_t> Find(const std::string& line, const std::string& name) {
    // An empty name would be found at the start of every line and hide the later choices.
    if (name.empty()) return {std::string::npos, 0};
    const std::string quoted = "\"" + name + "\"";
    std::size_t at = line.find(quoted);
    // The quoted form is tried first and its span takes in the quotes, so vol does not match
    // inside "vol_far" when "vol" is also on the line.
    if (at != std::string::npos) return {at, at + quoted.size()};
    at = line.find(name);
    if (at != std::string::npos) return {at, at + name.size()};
    // Letter case aside: names are matched without it.
    at = Lower(line).find(Lower(name));
    if (at != std::string::npos) return {at, at + name.size()};
    return {std::string::npos, 0};
}

}  // namespace

// Tries the message's quoted names in order, then the sound, then the last part of each path, then
// the whole line. With the line "vol" "2" and a message that quotes "vol", the span is bytes 0 to
// 5, quotes included.
std::pair<std::size_t, std::size_t> SpanOn(const std::string& line, const std::string& message, const std::string& sound) {
    for (std::size_t q = message.find('"'); q != std::string::npos;) {
        const std::size_t e = message.find('"', q + 1);
        if (e == std::string::npos) break;
        if (auto s = Find(line, message.substr(q + 1, e - q - 1)); s.first != std::string::npos) return s;
        // Quotes are taken in pairs: the search resumes after the closing one, so the text between
        // two names is not read as a name.
        q = message.find('"', e + 1);
    }
    if (auto s = Find(line, sound); s.first != std::string::npos) return s;
    // A path in the message (an include's target, a clip's file) by its last part.
    std::istringstream words(message);
    // Words are split at white space. For scripts/doors.txt the line is searched for doors.txt,
    // since an include line may give the path in another form.
    for (std::string w; words >> w;) {
        const std::size_t slash = w.find_last_of('/');
        if (slash == std::string::npos || slash + 1 >= w.size()) continue;
        if (auto s = Find(line, w.substr(slash + 1)); s.first != std::string::npos) return s;
    }
    const std::size_t b = line.find_first_not_of(" \t");
    const std::size_t e = line.find_last_not_of(" \t\r");
    // The span leaves out the indentation and a trailing carriage return; a blank line gives an
    // empty span at its start.
    return b == std::string::npos ? std::pair<std::size_t, std::size_t>{0, 0} : std::pair<std::size_t, std::size_t>{b, e + 1};
}

// line counts from 0 here and span is in bytes. Without a document the columns are measured on an
// empty line.
json RangeJson(const TextDocument* doc, int line, std::pair<std::size_t, std::size_t> span, Encoding e) {
    const std::string text = doc ? doc->Line(line) : "";
    return {{"start", {{"line", line}, {"character", Column(text, span.first, e)}}},
            {"end", {{"line", line}, {"character", Column(text, span.second, e)}}}};
}

// Makes one pass to link include problems with the files they name, then a second to build each
// diagnostic and file it under its path. A file without problems has no entry in the result.
std::map<std::string, json> CheckDiagnostics(const json& report, const std::vector<Definition>& definitions, const TextOf& text, Encoding e,
                                             const std::string& game, const std::string& shadow) {
    std::map<std::string, json> out;
    const json& problems = report.contains("problems") && report["problems"].is_array() ? report["problems"] : json::array();
    std::unordered_multimap<std::string, const Definition*> byName;  // letter case aside, as the tables look names up
    // The index is built only when some problem names a sound. Its pointers lead into definitions,
    // which must stay unchanged until the function returns.
    if (std::any_of(problems.begin(), problems.end(), [](const json& p) { return !Str(p, "sound").empty(); }))
        for (const Definition& d : definitions) byName.emplace(Lower(d.name), &d);

    struct Place {
        std::string file;
        int line = 0;  // from 1; 0 unknown
    };
    // The report's own file wins. Without one the place is a definition of the named sound, and
    // failing that the top of the main script, so a problem always has a file to appear in.
    auto placeOf = [&](const json& p) {
        Place at{Str(p, "file"), Int(p, "line")};
        const std::string sound = Str(p, "sound");
        if (at.file.empty() && !sound.empty()) {
            auto it = byName.find(Lower(sound));
            if (it != byName.end()) at = {it->second->script, it->second->line};
        }
        if (at.file.empty()) at = {kMainScript, 0};
        return at;
    };
    auto location = [&](const Place& at, const std::string& message, const std::string& sound) {
        const TextDocument* doc = text(at.file);
        // Unknown (0) and the first line (1) both become 0: the editor has no line before that.
        const int line = std::max(0, at.line - 1);
        return json{{"uri", PathToUri(game + "/" + at.file)},
                    {"range", RangeJson(doc, line, SpanOn(doc ? doc->Line(line) : "", message, sound), e)}};
    };

    // An include problem names the file it is about: that file's problems
    // and the include line point at each other.
    std::map<std::string, std::vector<const json*>> includesOf;  // file -> include problems naming it
    // Only files that have problems of their own are collected; an include message is linked just
    // to these.
    std::set<std::string> files;
    for (const json& p : problems)
        if (p.is_object()) files.insert(Str(p, "file"));
    for (const json& p : problems) {
        if (!p.is_object() || Str(p, "kind") != "include") continue;
        // A file is recognised when a whole word of the message equals its path, so a path with
        // punctuation attached, or with a space in it, is not matched.
        std::istringstream words(Str(p, "message"));
        for (std::string w; words >> w;)
            if (files.count(w) && w != Str(p, "file")) includesOf[w].push_back(&p);
    }

    for (const json& p : problems) {
        if (!p.is_object()) continue;
        const Place at = placeOf(p);
        // The check ran on a copy of the game, so its path is changed back before the message is
        // shown or searched for names.
        const std::string message = Replaced(Str(p, "message"), shadow, game);
        const std::string sound = Str(p, "sound");
        json d = location(at, message, sound);
        // The diagnostics are grouped by file, so the address that location adds for related
        // places is dropped here.
        d.erase("uri");
        d["severity"] = Str(p, "severity") == "warning" ? kWarning : kError;
        d["code"] = Str(p, "kind");
        d["source"] = "hxhost check";
        d["message"] = sound.empty() ? message : sound + ": " + message;
        json related = json::array();
        if (auto c = p.find("caused_by"); c != p.end() && c->is_number_integer()) {
            const auto i = c->get<long long>();
            // caused_by is an index into the same problems array. A number outside it is ignored
            // and the diagnostic simply has no cause link.
            if (i >= 0 && static_cast<std::size_t>(i) < problems.size() && problems[static_cast<std::size_t>(i)].is_object()) {
                const json& cause = problems[static_cast<std::size_t>(i)];
                const std::string causeMessage = Replaced(Str(cause, "message"), shadow, game);
                related.push_back({{"location", location(placeOf(cause), causeMessage, Str(cause, "sound"))},
                                   {"message", "because of: " + causeMessage}});
            }
        }
        if (auto inc = includesOf.find(Str(p, "file")); inc != includesOf.end())
            for (const json* include : inc->second)
                related.push_back({{"location", location(placeOf(*include), Str(*include, "message"), "")},
                                   {"message", "included here"}});
        // The other direction: an include problem lists the problems of the files its message
        // names, found through the same includesOf entries.
        if (Str(p, "kind") == "include")
            for (const json& other : problems)
                if (other.is_object() && &other != &p && includesOf.count(Str(other, "file")) &&
                    std::find(includesOf[Str(other, "file")].begin(), includesOf[Str(other, "file")].end(), &p) !=
                        includesOf[Str(other, "file")].end())
                    related.push_back({{"location", location(placeOf(other), Str(other, "message"), Str(other, "sound"))},
                                       {"message", Str(other, "kind") + ": " + Replaced(Str(other, "message"), shadow, game)}});
        if (!sound.empty()) {
            // The other definitions of the same name.
            auto [b, end] = byName.equal_range(Lower(sound));
            for (auto it = b; it != end; ++it) {
                const Place other{it->second->script, it->second->line};
                // The definition at the problem's own place is left out, because the diagnostic
                // already marks it.
                if (other.file == at.file && other.line == at.line) continue;
                if (other.file.empty() || other.line <= 0) continue;
                related.push_back({{"location", location(other, "", it->second->name)},
                                   {"message", "\"" + it->second->name + "\" is also defined here"}});
            }
            // A blend cycle closes through the companion's definition.
            if (Str(p, "kind") == "blend-cycle") {
                // Several definitions may share the name; the first one whose companion is known
                // gives the link, and the loop stops there.
                for (auto it = b; it != end; ++it) {
                    const std::string& blend = it->second->blend;
                    auto companion = byName.find(Lower(blend));
                    if (blend.empty() || companion == byName.end()) continue;
                    const Definition& c = *companion->second;
                    related.push_back({{"location", location({c.script, c.line}, "", c.name)},
                                       {"message", "its blend companion \"" + c.name + "\""}});
                    break;
                }
            }
        }
        if (!related.empty()) d["relatedInformation"] = related;
        out[at.file].push_back(std::move(d));
    }
    return out;
}

// Expects one problem a line, as "place: message", where the place may hold "line N". Without
// that, the problem is put on the first line.
json SceneDiagnostics(const std::string& problems, const TextDocument& doc, Encoding e, const std::string& shadowPath,
                      const std::string& path) {
    json out = json::array();
    std::istringstream lines(problems);
    for (std::string problem; std::getline(lines, problem);) {
        if (problem.empty()) continue;
        problem = Replaced(problem, shadowPath, path);
        const std::size_t colon = problem.find(": ");
        const std::string where = colon == std::string::npos ? "" : problem.substr(0, colon);
        // "line N" in where the reader says the problem is.
        int line = 0;
        if (const std::size_t at = where.find("line "); at != std::string::npos) {
            long long n = 0;
            for (std::size_t i = at + 5; i < where.size() && std::isdigit(static_cast<unsigned char>(where[i])) && n < 1 << 30; ++i)
                n = n * 10 + (where[i] - '0');
            line = static_cast<int>(std::max(0LL, n - 1));
        }
        // Names are looked for only after the first ": ", so the place in front does not affect
        // the span. The diagnostic still shows the whole problem.
        const std::string message = colon == std::string::npos ? problem : problem.substr(colon + 2);
        out.push_back({{"range", RangeJson(&doc, line, SpanOn(doc.Line(line), message, ""), e)},
                       {"severity", kError},
                       {"code", "scene"},
                       {"source", "hxhost scene"},
                       {"message", problem}});
    }
    return out;
}

}  // namespace hxlsp
