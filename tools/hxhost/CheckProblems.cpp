#include "CheckProblems.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "ClipEncoding.h"
#include "PathCase.h"
#include "sound/client/ClientLimits.h"
#include "sound/core/SoundScripts.h"

namespace hxhost {
namespace {

using hx::ClipOutcome;
using hx::ClipSource;
using hx::DefinitionRecord;
using hx::LoadProblemKind;
using hx::ValueSource;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Trims the audio library's message to one line.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Keys of each clip group: its list block and its single key.
constexpr int kGroupKeys[hx::kClipGroupCount][2] = {
    {hx::kKeyClips, hx::kKeyClip}, {hx::kKeyClipsLocal, hx::kKeyClipLocal}, {hx::kKeyClipsFar, hx::kKeyClipFar}};

class Finder {
public:
    Finder(CheckReport& report, const hx::LoadReport& load, hx::CSoundSystemClient& client, ScriptLines& lines,
           const std::string& game)
        : m_report(report), m_load(load), m_client(client), m_lines(lines), m_game(game) {}

    void Run() {
        LoadProblems();
        ScriptMarks();
        IndexMismatches();
        for (std::size_t i = 0; i < m_load.definitions.size() && i < m_report.sounds.size(); ++i)
            Definition(m_load.definitions[i], m_report.sounds[i]);
        BlendCycles();
    }

private:
    const std::string& File(std::uint32_t file) const {
        static const std::string kNone;
        return file < m_load.files.size() ? m_load.files[file] : kNone;
    }
    void Add(const char* severity, const char* kind, const std::string& sound, const std::string& message,
             const hx::ScriptPlace& place) {
        const std::string& file = File(place.file);
        m_report.problems.push_back({severity, kind, sound, message, file, m_lines.Line(file, place.offset)});
    }
    void Add(const char* severity, const char* kind, const std::string& sound, const std::string& message,
             const std::string& file = "") {
        m_report.problems.push_back({severity, kind, sound, message, file, 0});
    }
    int LineOf(const hx::ScriptPlace& place) { return m_lines.Line(File(place.file), place.offset); }

    // What the load itself reports: scripts, parse errors, includes. Clips
    // come with their sounds.
    void LoadProblems() {
        for (const hx::LoadProblem& p : m_load.problems) {
            const std::string& file = File(p.script);
            const bool main = file == hx::kMainScriptPath;
            const hx::ScriptPlace at{p.script, p.offset};
            switch (p.kind) {
                case LoadProblemKind::ScriptMissing:
                    Add("error", "script", "",
                        main ? file + " not found in the game directory"
                             : "added script " + file + " not found in the game directory");
                    break;
                case LoadProblemKind::ScriptNotParsed:
                    Add("error", "script", "",
                        "the script did not parse (see its parse errors): none of its sounds are loaded" +
                            (main ? std::string(", and numbering starts with the added scripts") : std::string()),
                        file);
                    break;
                case LoadProblemKind::AttenuationsUndefined:
                    Add("error", "script", "",
                        "Loading sounds.txt failed. Attenuations undefined. (no sound is loaded, added scripts "
                        "included)",
                        file);
                    break;
                case LoadProblemKind::SoundDefsUndefined:
                    Add("error", "script", "",
                        main ? std::string("Loading sounds.txt failed. SoundDefs undefined. (no sound is loaded, "
                                           "added scripts included)")
                             : "Parsing " + file + " failed. SoundDefs undefined.",
                        file);
                    break;
                case LoadProblemKind::ParseError: {
                    std::string message = p.details;
                    while (!message.empty() && message.front() == ' ') message.erase(message.begin());
                    if (!p.block.empty()) {
                        const int blockLine = m_lines.Line(file, p.blockOffset);
                        const std::string where = blockLine > 0 ? " begun at line " + std::to_string(blockLine) : "";
                        if (m_lines.AtEnd(file, p.offset))
                            message += ": block " + Quoted(p.block) + where + " is never closed";
                        else
                            message += " (in block " + Quoted(p.block) + where + ")";
                    }
                    Add("error", "parse-error", "", message, at);
                    break;
                }
                case LoadProblemKind::IncludeFailed: {
                    std::error_code ec;
                    const bool there = std::filesystem::is_regular_file(m_game + "/" + p.details, ec);
                    Add("error", "include", "",
                        "the included file " + p.details +
                            (there ? " did not parse: it contributes nothing" : " is not there"),
                        at);
                    break;
                }
                case LoadProblemKind::ClipFailed:
                    break;
            }
        }
    }

    void ScriptMarks() {
        for (const std::string& file : m_load.files) {
            switch (m_lines.Mark(file)) {
                case TextMark::Utf8Bom:
                    Add("warning", "utf8-bom", "",
                        "the file starts with a UTF-8 byte-order mark, which the parser reads as text: save it as "
                        "UTF-8 without the mark",
                        file);
                    break;
                case TextMark::Utf16:
                    Add("error", "utf16", "",
                        "the file is UTF-16: the parser reads 8-bit text and stops at its first zero byte; save it "
                        "as UTF-8",
                        file);
                    break;
                case TextMark::None:
                    break;
            }
        }
    }

    // Names whose two indices differ: repeated names and letter-case variants.
    // The server's index is the one it sends; the client's own lookups
    // (blend companions, plays by name on the client) find the other.
    void IndexMismatches() {
        std::unordered_map<std::string, std::vector<unsigned>> declared;
        for (const SoundRow& row : m_report.sounds) declared[Lower(row.name)].push_back(row.index);
        std::unordered_map<std::string, bool> done;
        for (std::size_t i = 0; i < m_report.sounds.size(); ++i) {
            const SoundRow& row = m_report.sounds[i];
            if (row.serverIndex == row.clientIndex || !done.try_emplace(row.name, true).second) continue;
            std::string at;
            for (unsigned index : declared[Lower(row.name)]) at += (at.empty() ? "" : ", ") + std::to_string(index);
            Add("error", "index-mismatch", row.name,
                "the server finds " + Quoted(row.name) + " as " + std::to_string(row.serverIndex) +
                    ", the client as " + std::to_string(row.clientIndex) + " (declared as " + at +
                    ": the server keeps the last of exactly this name, the client the first in any letter case)",
                m_load.definitions[i].place);
        }
    }

    void Definition(const DefinitionRecord& d, const SoundRow& row) {
        const std::string& name = d.name;
        if (!row.parsed)
            Add("error", "not-loaded", name, "the client holds no definition under " + std::to_string(d.index),
                d.place);
        if (!d.isBlock)
            Add("warning", "not-a-block", name, "is a plain value, not a block: every key takes its default",
                d.place);
        Keys(d);
        Values(d, row);
        Clips(d, row);
        if (!row.blend.empty() && m_client.GetSoundIndex(row.blend.c_str()) == SOUND_INDEX_INVALID)
            Add("error", "blend-missing", name, "blend target " + Quoted(row.blend) + " does not exist",
                d.fields[hx::kFieldBlend].place);
    }

    void Keys(const DefinitionRecord& d) {
        for (const hx::KeyRecord& key : d.unusedKeys) {
            switch (key.use) {
                case hx::KeyUse::Unknown: {
                    const std::string nearest = NearestKey(key.name);
                    Add("warning", "unknown-key", d.name,
                        Quoted(key.name) + " is not a key of a definition and is ignored" +
                            (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"),
                        key.place);
                    break;
                }
                case hx::KeyUse::Repeated:
                    Add("warning", "repeated-key", d.name, Quoted(key.name) + " is given again: only the first is read",
                        key.place);
                    break;
                case hx::KeyUse::Ignored:
                    Add("warning", "pitch-ignored", d.name,
                        Quoted(key.name) + " without " +
                            (Lower(key.name) == "pitch_min" ? "pitch_max" : "pitch_min") +
                            " is ignored: both ends come from \"pitch\"",
                        key.place);
                    break;
            }
        }
    }

    void Values(const DefinitionRecord& d, const SoundRow& row) {
        const std::string& name = d.name;
        const hx::FieldRecord& channel = d.fields[hx::kFieldChannel];
        if (channel.source == ValueSource::Unrecognised)
            Add("error", "unknown-channel", name,
                "channel " + Quoted(channel.raw) + " is not one of " + hx::ChannelNameTable[0].name + " ... " +
                    std::end(hx::ChannelNameTable)[-1].name + " (letter case counts); the client gives it " +
                    std::to_string(row.channel),
                channel.place);

        const hx::FieldRecord& attn = d.fields[hx::kFieldAttn];
        if (attn.source == ValueSource::Given && attn.type == hx::ValueString) {
            Add("error", "attn-missing", name,
                "attn " + Quoted(attn.raw) + " is " +
                    (m_load.scripts.empty() || m_load.scripts[0].outcome != hx::ScriptOutcome::Loaded
                         ? std::string("a name, but there is no attenuations block")
                         : std::string("not in the attenuations block (or negative there)")) +
                    "; the sound gets " + Number(row.attn),
                attn.place);
        } else if (row.parsed && row.attn < 0.0f) {
            Add("warning", "attn-negative", name, "attn is negative (" + Number(row.attn) + ")", attn.place);
        }

        for (hx::DefinitionField field : {hx::kFieldVol, hx::kFieldVolVar}) {
            const hx::FieldRecord& f = d.fields[field];
            if (f.source == ValueSource::Clamped)
                Add("warning", "value-clamped", name,
                    std::string(hx::FieldName(field)) + " " + Quoted(f.raw) + " is outside 0..1: the client uses " +
                        Number(field == hx::kFieldVol ? row.vol : row.volVar),
                    f.place);
        }

        const hx::FieldRecord& pitchMin = d.fields[hx::kFieldPitchMin];
        const hx::FieldRecord& pitchMax = d.fields[hx::kFieldPitchMax];
        for (const hx::FieldRecord* f : {&pitchMin, &pitchMax}) {
            if (f == &pitchMax && pitchMax.key == pitchMin.key) break;  // one "pitch" key: one message
            const char* key = f->key >= 0 ? hx::kDefinitionKeyNames[f->key] : "pitch";
            if (f->source == ValueSource::Clamped)
                Add("warning", "pitch-clamped", name,
                    std::string(key) + " " + Quoted(f->raw) + " is above " + Number(hx::kPitchLimit) +
                        ": the client uses 1",
                    f->place);
        }
        if (row.parsed && (row.pitchMin <= 0.0f || row.pitchMax <= 0.0f))
            Add("warning", "pitch-clamped", name,
                "a pitch of 0 or less is played at pitch 0 (the client keeps pitch within 0.." +
                    Number(hx::kMaxPitch) + ")",
                pitchMin.source != ValueSource::Default ? pitchMin.place : pitchMax.place);
        if (row.parsed && row.pitchMin > row.pitchMax)
            Add("warning", "pitch-range", name,
                "pitch_min " + Number(row.pitchMin) + " is above pitch_max " + Number(row.pitchMax), pitchMin.place);

        const hx::FieldRecord& looped = d.fields[hx::kFieldPlaylooped];
        if (looped.source == ValueSource::Given && looped.type == hx::ValueString)
            Add("warning", "playlooped-text", name,
                "playlooped " + Quoted(looped.raw) + " is not a number: it reads as " +
                    (row.looped ? "not 0, so the sound loops" : "0, so the sound does not loop"),
                looped.place);

        const hx::FieldRecord& maxDistance = d.fields[hx::kFieldMaxDistance];
        bool hasFar = false;
        for (const hx::ClipRecord& clip : d.clips) hasFar = hasFar || clip.group == hx::kGroupFar;
        const bool farPossible = row.maxDistance > hx::kFarVariantMinDistance && row.maxDistance < hx::kDefaultMaxDistance;
        if (hasFar && !farPossible) {
            Add("error", "far-unreachable", name,
                std::string("the far variant can never play: ") +
                    (row.hasMaxDistance ? "maxDistance is " + Number(row.maxDistance) : "there is no maxDistance") +
                    " (it needs one above " + Number(hx::kFarVariantMinDistance) + ")",
                row.hasMaxDistance ? maxDistance.place : d.place);
        } else if (!hasFar && farPossible) {
            Add("warning", "far-silent", name,
                "beyond maxDistance " + std::to_string(static_cast<int>(row.maxDistance)) +
                    " nothing plays: the sound has no far clip",
                maxDistance.place);
        }
    }

    void Clips(const DefinitionRecord& d, const SoundRow&) {
        for (int g = 0; g < hx::kClipGroupCount; ++g) {
            const hx::ClipGroupRecord& group = d.groups[g];
            if (group.from == ClipSource::List && group.listSize == 0)
                Add("warning", "empty-clips", d.name,
                    Quoted(hx::kDefinitionKeyNames[kGroupKeys[g][0]]) + " block is empty: the sound has no " +
                        hx::ClipGroupName(g) + " clip",
                    group.place);
        }
        for (const hx::ClipRecord& clip : d.clips) {
            const std::string group = hx::ClipGroupName(clip.group);
            if (clip.name.find('\\') != std::string::npos)
                Add("warning", "backslash", d.name,
                    group + " clip " + Quoted(clip.name) +
                        " has backslashes, which are part of a file name here: separate folders with \"/\"",
                    clip.place);
            if (clip.result.outcome == ClipOutcome::Loaded) continue;
            const std::string relative = "sound/" + clip.name;
            std::string message = group + " clip " + Quoted(clip.name);
            if (clip.from == ClipSource::Default) message += " (the default: the definition names no clip)";
            const char* kind = "clip-missing";
            switch (clip.result.outcome) {
                case ClipOutcome::Missing: {
                    message += " did not load (" + relative + " is not there)";
                    std::string other = m_paths.Find(m_game, relative);
                    if (!other.empty()) {
                        other.erase(0, m_game.size() + 1);
                        message += "; a file differs only in letter case: " + other;
                        kind = "clip-case";
                    }
                    break;
                }
                case ClipOutcome::NotAFile:
                    message += " did not load (" + relative + " is not a file)";
                    break;
                case ClipOutcome::Undecodable:
                    if (const std::string encoding = UnreadableEncoding(clip.result.fullPath); !encoding.empty()) {
                        kind = "clip-encoding";
                        message += " did not load: " + relative + " is " + encoding +
                                   ", which the audio library does not read (it reads " + kReadableEncodings + ")";
                    } else {
                        kind = "clip-undecodable";
                        message += " did not load: " + relative + " is there, but the audio library cannot decode it";
                    }
                    if (!clip.result.audioMessage.empty())
                        message += " (it says: " + OneLine(clip.result.audioMessage) + ")";
                    break;
                case ClipOutcome::OutOfMemory:
                    kind = "clip-memory";
                    message += " did not load: the memory left could not hold the samples of " + relative;
                    break;
                case ClipOutcome::Loaded:
                    break;
            }
            Add("error", kind, d.name, message, clip.place);
        }
    }

    // Blend chains that come back on themselves never end. Each sound is
    // followed once: a chain stops at a sound already followed.
    void BlendCycles() {
        const std::size_t n = m_report.sounds.size();
        std::vector<std::uint8_t> state(n, 0);  // 0 not yet, 1 on the chain followed now, 2 done
        std::vector<unsigned> chain;
        for (std::size_t start = 0; start < n; ++start) {
            if (state[start]) continue;
            chain.clear();
            std::size_t at = start;
            for (;;) {
                state[at] = 1;
                chain.push_back(static_cast<unsigned>(at));
                const std::string& blend = m_report.sounds[at].blend;
                if (blend.empty()) break;
                const SoundIndex next = m_client.GetSoundIndex(blend.c_str());
                if (next == SOUND_INDEX_INVALID || next >= n || state[next] == 2) break;
                if (state[next] == 1) {
                    auto first = std::find(chain.begin(), chain.end(), next);
                    std::string path;
                    for (auto it = first; it != chain.end(); ++it) path += m_report.sounds[*it].name + " -> ";
                    path += m_report.sounds[next].name;
                    Add("error", "blend-cycle", m_report.sounds[*first].name, "blend chain " + path + " never ends",
                        m_load.definitions[*first].fields[hx::kFieldBlend].place);
                    break;
                }
                at = next;
            }
            for (unsigned i : chain) state[i] = 2;
        }
    }

    CheckReport& m_report;
    const hx::LoadReport& m_load;
    hx::CSoundSystemClient& m_client;
    ScriptLines& m_lines;
    std::string m_game;
    PathCase m_paths;
};

}  // namespace

std::string NearestKey(const std::string& name) {
    const std::string lower = Lower(name);
    std::string best;
    std::size_t bestDistance = 0;
    for (const char* key : hx::kDefinitionKeyNames) {
        const std::size_t distance = EditDistance(lower, Lower(key));
        if (best.empty() || distance < bestDistance) {
            best = key;
            bestDistance = distance;
        }
    }
    // A misspelling changes a few letters, not most of them.
    const std::size_t allowed = std::max<std::size_t>(2, lower.size() / 3);
    return bestDistance <= allowed ? best : "";
}

void FindProblems(CheckReport& report, const hx::LoadReport& load, hx::CSoundSystemClient& client,
                  ScriptLines& lines, const std::string& gameDirectory) {
    Finder(report, load, client, lines, gameDirectory).Run();
}

}  // namespace hxhost
