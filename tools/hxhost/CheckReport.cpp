/*
 * Prints a finished report as text or as JSON. Both writers read the same sounds and problems, and
 * both take a problem's severity and name from Info(kind), so the two forms agree. The text writer
 * gathers lines in one string that it empties after a defined sound, and whatever is left goes out
 * in the final write. The JSON writer prints the outer braces, names and commas itself and leaves
 * the values to the JSON library. Write results are not looked at here, so a caller that needs to
 * know must ask the stream afterwards.
 */
#include "CheckReport.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace hxhost {

// A comma goes before a digit when the digits still to come, that one included, are a multiple of
// three. For 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The i > 0
// test keeps 123456 from starting with a comma.
std::string Grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Problems that follow from another one count as well, so these totals match the number of lines
// or elements printed.
int CheckReport::Count(Severity severity) const {
    int n = 0;
    for (const Problem& p : problems) n += Info(p.kind).severity == severity;
    return n;
}

namespace {

// b is passed even when the format has one conversion, since printf ignores surplus arguments.
// Conversions must be for doubles, which is why whole numbers use "%4.0f". The result is cut at 63
// characters.
std::string Format(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : separator) + i;
    return out;
}

}  // namespace

// Written as it goes, a sound at a time: the table may hold any number.
void CheckReport::WriteText(std::FILE* file, bool problemsOnly) const {
    std::string out = "hxhost check: " + game + "\n";
    out += "scripts: " + Join(scripts, ", ") + "\n";
    if (!problemsOnly) out += "\nsound table (" + std::to_string(sounds.size()) + " sounds)\n";
    for (const SoundRow& s : sounds) {
        // Leaves before anything is added, so the heading and the scripts line stay in out and are
        // written with the problems.
        if (problemsOnly) break;
        out += Format("%4.0f  ", s.index) + s.name + "    [" + s.script +
               (s.line > 0 ? ":" + std::to_string(s.line) : std::string()) + "]";
        // Shown just for a disagreement. When two rows share a name, for example, a lookup by that
        // name gives one index, so at least one of the rows gets this note.
        if (s.serverIndex != s.index || s.clientIndex != s.index)
            out += "  server finds it as " + std::to_string(s.serverIndex) + ", client as " +
                   std::to_string(s.clientIndex);
        out += "\n";
        if (!s.parsed) {
            out += "      (no definition on the client)\n";
            // Skips the write at the end of the loop, but the text stays in out and goes ahead of
            // the next sound's.
            continue;
        }
        out += "      channel " + (s.channelText.empty() ? std::string("CHAN_AUTO") : s.channelText) + " (" +
               std::to_string(s.channel) + ")   attn " + Format("%.3g", s.attn);
        // The name explains where the number came from. An attenuation written as a number needs
        // no note, as the value says it already.
        if (s.attnFrom == "attenuations") out += " (" + (s.attnText.empty() ? std::string("UNSET") : s.attnText) + ")";
        else if (s.attnFrom == "default") out += " (default)";
        out += "   vol " + Format("%.2f", s.vol) + " far " + Format("%.2f", s.volVar) + "   pitch " +
               Format("%.2f..%.2f", s.pitchMin, s.pitchMax) + (s.looped ? "   looped" : "") + "\n";
        out += "      maxDistance " + (s.hasMaxDistance ? Format("%g", s.maxDistance) : std::string("-")) +
               "   blend " + (s.blend.empty() ? std::string("-") : s.blend) + "\n";
        for (const ClipGroup& g : s.groups) {
            if (g.found.empty() && g.missing.empty()) continue;
            // Pads the group name to six columns: two spaces after "near", one after "local". A
            // name longer than six would make the unsigned subtraction wrap and the string
            // constructor throw.
            out += "      " + g.group + std::string(6 - g.group.size(), ' ') + Join(g.found, ", ");
            if (!g.missing.empty()) out += std::string(g.found.empty() ? "" : "   ") + "MISSING " + Join(g.missing, ", ");
            if (g.from == "default") out += "   (default clip)";
            out += "\n";
        }
        std::fputs(out.c_str(), file);
        out.clear();
    }
    auto console = [&](const char* side, const std::vector<std::string>& lines) {
        out += std::string("\nconsole while the ") + side + " loaded (" + std::to_string(lines.size()) + " messages)\n";
        for (const auto& l : lines) out += "  " + l + "\n";
    };
    if (!problemsOnly) {
        console("server", serverConsole);
        console("client", clientConsole);
    }
    if (!problemsOnly && !audioLibrary.empty()) {
        out += "\nthe audio library's own messages\n";
        for (const auto& l : audioLibrary) out += "  " + l + "\n";
    }
    out += "\nproblems: " + std::to_string(Count(Severity::Error)) + " errors, " + std::to_string(Count(Severity::Warning)) +
           " warnings\n";
    // The order is taken as it stands. "because of that" reads correctly only when the cause is
    // printed just above, which is the order GroupUnderCauses makes.
    for (const Problem& p : problems) {
        const ProblemKindInfo& info = Info(p.kind);
        out += std::string(p.cause >= 0 ? "      because of that: " : "  ") + SeverityName(info.severity) + " [" +
               info.name + "]";
        if (!p.file.empty()) out += " " + p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string());
        if (!p.sound.empty()) out += " " + p.sound;
        out += ": " + p.message + "\n";
    }
    std::fputs(out.c_str(), file);
}

namespace {

// text with every line after the first indented by indent spaces.
void PutIndented(std::FILE* out, const std::string& text, int indent) {
    // Meant for dumped JSON, where a line break inside a string is escaped. Each real newline is
    // therefore layout, and indenting after it cannot change a value.
    const std::string newline = "\n" + std::string(static_cast<std::size_t>(indent), ' ');
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::fwrite(text.data() + start, 1, end - start, out);
        std::fputs(newline.c_str(), out);
    }
    // The part after the last newline, or the whole text when it has none.
    std::fputs(text.c_str() + start, out);
}

nlohmann::json RowJson(const SoundRow& s) {
    using nlohmann::json;
    json groups = json::object();
    for (const ClipGroup& g : s.groups) groups[g.group] = {{"from", g.from}, {"found", g.found}, {"missing", g.missing}};
    // Each inner list is a pair that starts with a string, so the library builds an object and not
    // an array. It sorts the keys itself, so their order here has no effect on the output.
    return {{"index", s.index},
            {"name", s.name},
            {"script", s.script},
            {"line", s.line},
            {"defined", s.parsed},
            {"block", s.isBlock},
            {"server_index", s.serverIndex},
            {"client_index", s.clientIndex},
            {"channel", {{"text", s.channelText.empty() ? "CHAN_AUTO" : s.channelText}, {"number", s.channel}}},
            {"attn", {{"text", s.attnText}, {"from", s.attnFrom}, {"value", s.attn}}},
            {"vol", s.vol},
            {"vol_var", s.volVar},
            {"pitch_min", s.pitchMin},
            {"pitch_max", s.pitchMax},
            {"playlooped", s.looped},
            {"maxDistance", s.hasMaxDistance ? json(s.maxDistance) : json(nullptr)},
            {"blend", s.blend},
            {"clips", groups}};
}

nlohmann::json ProblemJson(const Problem& p) {
    const ProblemKindInfo& info = Info(p.kind);
    // caused_by is a position in the "problems" array, which is written in the order of the
    // vector, so a reader can follow it directly. No cause is null and not -1.
    return {{"severity", SeverityName(info.severity)}, {"kind", info.name}, {"sound", p.sound},
            {"message", p.message},   {"file", p.file}, {"line", p.line},
            {"caused_by", p.cause >= 0 ? nlohmann::json(p.cause) : nlohmann::json(nullptr)}};
}

// Names and console lines are the game's bytes, not always UTF-8: such a
// byte is written as U+FFFD rather than thrown over (the check aborted).
std::string Dump(const nlohmann::json& value) {
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One member of the document's object; its value indented to its place.
void PutMember(std::FILE* out, const char* name, const nlohmann::json& value, bool last = false) {
    // The name is written without escaping, so it must be a plain literal.
    std::fprintf(out, "  \"%s\": ", name);
    PutIndented(out, Dump(value), 2);
    std::fputs(last ? "\n" : ",\n", out);
}

// An array member written element by element, so that a table of any size
// is never held as one document.
template <class Items, class ToJson>
void PutArray(std::FILE* out, const char* name, const Items& items, ToJson toJson) {
    std::fprintf(out, "  \"%s\": [", name);
    bool first = true;
    for (const auto& item : items) {
        std::fputs(first ? "\n    " : ",\n    ", out);
        PutIndented(out, Dump(toJson(item)), 4);
        first = false;
    }
    // Ends with a comma in both cases, so an array cannot be the last member. An empty one closes
    // on its own line as [], like the library's dump.
    std::fputs(first ? "],\n" : "\n  ],\n", out);
}

}  // namespace

// The same document as one nlohmann dump would give (members in name order).
void CheckReport::WriteJson(std::FILE* out, bool problemsOnly) const {
    using nlohmann::json;
    std::fputs("{\n", out);
    if (!problemsOnly)
        PutMember(out, "console",
                  {{"server", serverConsole}, {"client", clientConsole}, {"audio_library", audioLibrary}});
    PutMember(out, "errors", Count(Severity::Error));
    PutMember(out, "game", game);
    PutArray(out, "problems", problems, ProblemJson);
    PutMember(out, "scripts", scripts);
    if (!problemsOnly) PutArray(out, "sounds", sounds, RowJson);
    // Written in both modes and last in name order, so it can safely be the one without a comma. A
    // new member has to go in at its alphabetical place above.
    PutMember(out, "warnings", Count(Severity::Warning), true);
    std::fputs("}\n", out);
}

}  // namespace hxhost
