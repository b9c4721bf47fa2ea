/*
 * Turns what a sound-script load recorded into a list of problems with messages, files and lines
 * that a script writer can act on. Finder runs a fixed series of passes that compare the load
 * report with the script text, the files on disk and the client's own sound table, and appends to
 * report.problems. While it runs, a problem names its cause by its index in that vector, so
 * entries may only be added at the end. The passes read report.sounds and load.definitions side by
 * side: the same index must mean the same sound in both. When Finder is done, GroupUnderCauses
 * reorders the list so that explained problems follow their cause.
 */
#include "CheckProblems.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "ClipEncoding.h"
#include "PathCase.h"
#include "PathText.h"
#include "PathState.h"
#include "keyvalues/IncludeChain.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/client/ClientLimits.h"
#include "sound/core/LoadClip.h"
#include "sound/core/SoundScripts.h"

namespace hxhost {
namespace {

using hx::ClipOutcome;
using hx::ClipSource;
using hx::DefinitionRecord;
using hx::LoadProblemKind;
using hx::ValueSource;

// The cast matters: tolower is undefined for a negative char, which a byte above 127 is where char
// is signed. It works byte by byte, so a multi-byte UTF-8 letter is not folded as one letter.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 0.50 gives "0.5", 1000000 gives
// "1e+06". The result is for messages only and may be rounded.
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

// Levenshtein distance: the fewest insertions, deletions and substitutions that turn a into b. One
// row of the table is kept and overwritten for each letter of a. "pich" to "pitch" is 1; two
// swapped letters cost 2. An empty a gives the length of b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value for column j - 1, which the row itself has already lost
        // by the time column j is computed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten, because the next column needs it as its
            // diagonal.
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Several independent answers about one text, since the checks differ in how much of a number they
// ask for. strtod decides them, so "inf" and "0x10" also count as whole, though "inf" does not fit
// a float.
struct NumberReading {
    bool whole = false;         // the whole text is one decimal number
    bool leading = false;       // a number starts the text (what atof reads)
    bool looksNumeric = false;  // begins as a number would: a digit, a sign or a point
    bool fitsFloat = true;      // whole, and finite as a 32-bit float
    std::string decimalComma;   // "0,5" written for 0.5: the number meant, else ""
};

// Examples: "0.8dB" has a leading number but is not whole; "loud" is neither; "0,5" reads as 0 up
// to the comma and gets decimalComma "0.5". An empty text leaves whole, leading and looksNumeric
// false.
NumberReading ReadNumber(const std::string& text) {
    NumberReading r;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // Compared with the string's size rather than with a terminating zero, so text after an
    // embedded zero byte also makes it not whole.
    r.whole = !text.empty() && end == begin + text.size();
    r.leading = end != begin;
    // Looks at the first character alone, so "-abc" looks numeric although no number can be read
    // from it. It tells a mistyped number from a name.
    r.looksNumeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' ||
                                       text[0] == '+' || text[0] == '.');
    // "1e300" is finite as a double but above the float maximum of about 3.4e38, and "1e400" is
    // already infinite from strtod: both are whole and do not fit.
    r.fitsFloat = r.whole && std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
    const std::size_t comma = text.find(',');
    // Exactly one comma is taken as a decimal comma. "1,000,000" has two and gets no suggestion.
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) {
        std::string dotted = text;
        dotted[comma] = '.';
        char* dottedEnd = nullptr;
        std::strtod(dotted.c_str(), &dottedEnd);
        // The dotted text must be a number to its last character with something after the comma,
        // so "5," and "0,5x" give no suggestion.
        if (comma + 1 < text.size() && dottedEnd == dotted.c_str() + dotted.size()) r.decimalComma = dotted;
    }
    return r;
}

// A backslash is part of a file name on Linux; Windows takes it as a folder
// separator, so the same clip loads there and not on a Linux server.
#if defined(_WIN32)
constexpr const char* kBackslashAdvice =
    " has backslashes: it loads here, but not on Linux servers; separate folders with \"/\"";
#else
constexpr const char* kBackslashAdvice =
    " has backslashes, which are part of a file name here: separate folders with \"/\"";
#endif

// Keys of each clip group: its list block and its single key.
constexpr int kGroupKeys[hx::kClipGroupCount][2] = {
    {hx::kKeyClips, hx::kKeyClip}, {hx::kKeyClipsLocal, hx::kKeyClipLocal}, {hx::kKeyClipsFar, hx::kKeyClipFar}};

// Holds references to the report, the load, the client and the line lookup, so all four must
// outlive it; only the game path is copied. The causes it notes are indices into report.problems,
// so nothing else may reorder that list while it runs.
class Finder {
public:
    Finder(CheckReport& report, const hx::LoadReport& load, hx::CSoundSystemClient& client, ScriptLines& lines,
           const std::string& game)
        : m_report(report), m_load(load), m_client(client), m_lines(lines), m_game(game) {}

    // The order carries data. ScriptMarks notes UTF-16 files as causes before LoadProblems looks
    // causes up, and StringSpace sets m_stringSpaceFull before IndexMismatches links to it. The
    // later passes take the definitions one by one and then follow the blends between them.
    void Run() {
        ScriptMarks();
        LoadProblems();
        StringSpace();
        IndexMismatches();
        // Stops at the shorter of the two lists, so a definition without a row, or a row without a
        // definition, is not looked at here.
        for (std::size_t i = 0; i < m_load.definitions.size() && i < m_report.sounds.size(); ++i)
            Definition(m_load.definitions[i], m_report.sounds[i]);
        BlendCycles();
    }

private:
    // An index past the file list gives a shared empty string instead of reading out of bounds. It
    // is static so that the returned reference stays valid.
    const std::string& File(std::uint32_t file) const {
        static const std::string kNone;
        return file < m_load.files.size() ? m_load.files[file] : kNone;
    }
    // For problems with a position in a script: the byte offset is turned into a line number here,
    // so callers pass the place as the load recorded it.
    void Add(ProblemKind kind, const std::string& sound, const std::string& message, const hx::ScriptPlace& place) {
        const std::string& file = File(place.file);
        m_report.problems.push_back({kind, sound, message, file, m_lines.Line(file, place.offset)});
    }
    void Add(ProblemKind kind, const std::string& sound, const std::string& message, const std::string& file = "") {
        m_report.problems.push_back({kind, sound, message, file, 0});
    }
    // The last problem added is explained by the cause noted for its file.
    void CausedByFileCause(const std::string& file) {
        // Must follow directly after the Add it refers to, because it changes the last problem in
        // the list. Without a noted cause for the file it does nothing.
        auto it = m_causes.find(file);
        if (it != m_causes.end()) m_report.problems.back().cause = it->second;
    }
    void IsCauseFor(const std::string& file) {
        // Also refers to the problem just added. try_emplace keeps the first cause noted for a
        // file, so in a UTF-16 script a later stray brace does not replace the UTF-16 problem as
        // the explanation.
        m_causes.try_emplace(file, static_cast<int>(m_report.problems.size()) - 1);
    }
    int LineOf(const hx::ScriptPlace& place) { return m_lines.Line(File(place.file), place.offset); }
    // Paths resolve as the host file system resolves them.
    std::string OnDisk(const std::string& path) const {
        // A path that begins with "/" is taken as it is; others are put under the game folder, so
        // "scripts/a.txt" becomes the game folder plus "/scripts/a.txt".
        return !path.empty() && path[0] == '/' ? path : m_game + "/" + path;
    }
    bool HasParseErrors(const std::string& file) const {
        // Compares paths and not file indices, because a failed include is known here only by the
        // path text in its details.
        for (const hx::LoadProblem& p : m_load.problems)
            if (p.kind == LoadProblemKind::ParseError && File(p.script) == file) return true;
        return false;
    }

    // The library says only that an included file did not load: the file
    // itself tells why.
    void Included(const hx::LoadProblem& p, const hx::ScriptPlace& at) {
        const std::string& path = p.details;
        // The state on disk picks the message: missing, perhaps under another letter case;
        // readable, so the reason lies in the content or in the include rules; or something else,
        // which Describe puts into words.
        const PathState state = StateOf(OnDisk(path));
        const std::string included = "the included file " + path;
        switch (state.kind) {
            case PathKind::Missing: {
                std::string other = m_paths.Find(m_game, path);
                if (!other.empty()) {
                    // Find's result starts with the game folder and a slash, and the message shows
                    // the path relative to it: with the folder "/srv/game", 9 characters, the
                    // first 10 are cut and "scripts/A.txt" is left.
                    other.erase(0, m_game.size() + 1);
                    Add(ProblemKind::IncludeCase, "",
                        included + " is not there; a file differs only in letter case: " + other +
                            " (letter case counts here)",
                        at);
                } else {
                    Add(ProblemKind::Include, "", included + " is not there: it contributes nothing", at);
                }
                break;
            }
            case PathKind::Readable:
                // A readable file is judged by elimination: if it has parse errors they are the
                // reason, and otherwise it was skipped as already being read or because an include
                // limit was reached. The load report does not tell those last two apart, so the
                // message names both.
                if (HasParseErrors(path)) {
                    Add(ProblemKind::Include, "", included + " did not parse (see its parse errors): it contributes nothing", at);
                    CausedByFileCause(path);
                } else
                    Add(ProblemKind::IncludeCycle, "",
                        included + " is already being read (it includes itself, directly or through the files it "
                                   "includes), or the include limits (" +
                            std::to_string(hx::kMaxNestedParses) + " deep, " +
                            std::to_string(hx::kMaxIncludedFilesPerLoad) +
                            " files a load) are reached: this #include is skipped, and what the file holds is read "
                            "once",
                        at);
                break;
            default:
                Add(ProblemKind::Include, "", included + " " + Describe(state) + ": it contributes nothing", at);
                break;
        }
    }

    // What the load itself reports: scripts, parse errors, includes. Clips
    // come with their sounds.
    void LoadProblems() {
        for (const hx::LoadProblem& p : m_load.problems) {
            const std::string& file = File(p.script);
            // The main script and added scripts fail with different results, so most script
            // messages have two wordings chosen by this flag.
            const bool main = file == hx::kMainScriptPath;
            const hx::ScriptPlace at{p.script, p.offset};
            switch (p.kind) {
                case LoadProblemKind::ScriptMissing: {
                    const PathState state = StateOf(OnDisk(file));
                    Add(ProblemKind::Script, "",
                        (main ? file : "added script " + file) +
                            (state.kind == PathKind::Missing ? std::string(" not found in the game directory")
                                                             : " " + Describe(state)) +
                            (main ? std::string() : std::string(": none of its sounds are loaded")),
                        file);
                    break;
                }
                case LoadProblemKind::ScriptNotParsed: {
                    const PathState state = StateOf(OnDisk(file));
                    // A script that could not be read also arrives as not parsed. It has no parse
                    // errors to point to, so its state on disk is given as the reason instead.
                    const std::string what = state.kind == PathKind::Unreadable || state.kind == PathKind::Missing
                                                 ? "the script " + Describe(state)
                                                 : std::string("the script did not parse (see its parse errors)");
                    Add(ProblemKind::Script, "",
                        what + ": none of its sounds are loaded" +
                            (main ? std::string(", and numbering starts with the added scripts") : std::string()),
                        file);
                    // Links to a cause already noted for this file, such as a UTF-16 mark, so that
                    // the failure is listed beneath it.
                    CausedByFileCause(file);
                    break;
                }
                case LoadProblemKind::AttenuationsUndefined:
                    Add(ProblemKind::Script, "",
                        "Loading sounds.txt failed. Attenuations undefined. (no sound is loaded, added scripts "
                        "included)",
                        file);
                    break;
                case LoadProblemKind::SoundDefsUndefined:
                    Add(ProblemKind::Script, "",
                        main ? std::string("Loading sounds.txt failed. SoundDefs undefined. (no sound is loaded, "
                                           "added scripts included)")
                             : "Parsing " + file + " failed. SoundDefs undefined.",
                        file);
                    break;
                case LoadProblemKind::ParseError: {
                    // The parser's own text is the base of the message; leading spaces are dropped
                    // because more text is joined on around it.
                    std::string message = p.details;
                    while (!message.empty() && message.front() == ' ') message.erase(message.begin());
                    if (!p.block.empty()) {
                        // An error inside a block may be reported far from where the block begins,
                        // so the starting line is added when it is known. A line of 0 means
                        // unknown and leaves the phrase out.
                        const int blockLine = m_lines.Line(file, p.blockOffset);
                        const std::string where = blockLine > 0 ? " begun at line " + std::to_string(blockLine) : "";
                        // If the parser ran to the end of the file inside a block, the fault is
                        // the missing closing brace, so the message says that rather than just
                        // naming the block.
                        if (m_lines.AtEnd(file, p.offset))
                            message += ": block " + Quoted(p.block) + where + " is never closed";
                        else
                            message += " (in block " + Quoted(p.block) + where + ")";
                    }
                    // The parser complains only further on, after it has taken the brace as a
                    // name. The problem is therefore placed at the brace itself, with the parser's
                    // words kept in brackets.
                    if (StrayBrace(p, file)) {
                        Add(ProblemKind::ParseError, "",
                            "unexpected } (a closing brace with no block open): the parser takes it as the name of "
                            "a new outer block and reads on from there (it says: " + message + ")",
                            hx::ScriptPlace{p.script, p.outerKeyOffset});
                        // The order of these two calls matters. Looking up first links this brace
                        // to an earlier cause, if there is one; noting it first could make the
                        // problem its own cause, and GroupUnderCauses would then drop it from the
                        // list.
                        CausedByFileCause(file);
                        IsCauseFor(file);
                        break;
                    }
                    Add(ProblemKind::ParseError, "", message, at);
                    CausedByFileCause(file);
                    break;
                }
                case LoadProblemKind::SoundDefsOutsideFirstBlock:
                    Add(ProblemKind::SecondBlock, "",
                        "the outer block " + Quoted(p.details) + " holds \"SoundDefs\", but only the first outer "
                        "block of a script is read: its sounds are not loaded (put them in the first block's "
                        "\"SoundDefs\")",
                        at);
                    break;
                case LoadProblemKind::IncludeFailed:
                    Included(p, at);
                    break;
                case LoadProblemKind::ClipFailed:
                    break;
            }
        }
    }

    // The outer "missing {" the parser reports after a closing brace that
    // closes nothing: it took the "}" for a name.
    bool StrayBrace(const hx::LoadProblem& p, const std::string& file) {
        // All three signs are needed: the outer name is "}", the parser missed a "{", and the byte
        // just before the recorded offset is a bare brace. A name written as "}" in quotes ends
        // with a quote there and does not match.
        return p.outerKey == "}" && p.details.find("missing {") != std::string::npos &&
               m_lines.ByteBefore(file, p.outerKeyOffset) == '}';
    }

    // A UTF-8 mark is reported but not noted as a cause, since the file still loads. UTF-16 is
    // noted, because it explains the parse errors LoadProblems will meet in the same file.
    void ScriptMarks() {
        for (const std::string& file : m_load.files) {
            switch (m_lines.Mark(file)) {
                case TextMark::Utf8Bom:
                    Add(ProblemKind::Utf8Bom, "",
                        "the file starts with a UTF-8 byte-order mark: the library skips it, so the file loads, but "
                        "other tools may not take the mark; saving as UTF-8 without it is safest",
                        file);
                    break;
                case TextMark::Utf16:
                    Add(ProblemKind::Utf16, "",
                        "the file is UTF-16: the parser reads 8-bit text and stops at its first zero byte; save it "
                        "as UTF-8",
                        file);
                    IsCauseFor(file);
                    break;
                case TextMark::None:
                    break;
            }
        }
    }

    // Names that did not fit in the key-values string space are all "" in
    // the tree, so such sounds are found as one another.
    void StringSpace() {
        if (m_report.namesNotStored == 0) return;
        std::string first;
        hx::ScriptPlace at;
        // Looks for the first sound whose name is empty in the tree but present in the script
        // text; that is where the space ran out. A sound really named "" in the script gives an
        // empty text and is passed over. If none is found, the message leaves out the starting
        // point.
        for (const DefinitionRecord& d : m_load.definitions) {
            if (!d.name.empty()) continue;
            first = m_lines.NameBefore(File(d.place.file), d.place.offset);
            if (first.empty()) continue;
            at = d.place;
            break;
        }
        const std::size_t lost = m_report.namesNotStored;
        Add(ProblemKind::StringSpace, "",
            "the key-values string space (" + std::to_string(hx::kStringSpaceBytes / (1024 * 1024)) +
                " MiB for all distinct names) is full: " + Grouped(lost) + " name" + (lost == 1 ? "" : "s") +
                " did not fit and became \"\"" +
                (first.empty() ? std::string() : ", from the sound " + Quoted(first) + " on") +
                "; sounds named \"\" cannot be told apart: use fewer or shorter names",
            at);
        // Kept as an index, since IndexMismatches makes this problem the cause of mismatches
        // between sounds named "".
        m_stringSpaceFull = static_cast<int>(m_report.problems.size()) - 1;
    }

    // Names whose two indices differ: repeated names and letter-case variants.
    // The server's index is the one it sends; the client's own lookups
    // (blend companions, plays by name on the client) find the other.
    void IndexMismatches() {
        // Grouped by lower-case name, because the client matches in any letter case: the list in
        // the message has to show the variants as well as exact repeats.
        std::unordered_map<std::string, std::vector<unsigned>> declared;
        for (const SoundRow& row : m_report.sounds) declared[Lower(row.name)].push_back(row.index);
        std::unordered_map<std::string, bool> done;
        for (std::size_t i = 0; i < m_report.sounds.size(); ++i) {
            const SoundRow& row = m_report.sounds[i];
            // Each exact name is reported once. With "gun", "Gun", "gun" at 0, 1, 2, the server
            // finds "gun" as 2 and the client as 0, so row 0 reports it; "Gun" is 1 against 0 and
            // is reported too; row 2 is a repeat and is skipped.
            if (row.serverIndex == row.clientIndex || !done.try_emplace(row.name, true).second) continue;
            // A name given thousands of times is said in a line, not thousands.
            const std::vector<unsigned>& indices = declared[Lower(row.name)];
            // Bounds the length of the message: ten declarations show the first eight indices and
            // "and 2 more".
            constexpr std::size_t kListed = 8;
            std::string at;
            for (std::size_t k = 0; k < indices.size() && k < kListed; ++k)
                at += (at.empty() ? "" : ", ") + std::to_string(indices[k]);
            if (indices.size() > kListed) at += " and " + std::to_string(indices.size() - kListed) + " more";
            Add(ProblemKind::IndexMismatch, row.name,
                "the server finds " + Quoted(row.name) + " as " + std::to_string(row.serverIndex) +
                    ", the client as " + std::to_string(row.clientIndex) + " (declared as " + at +
                    ": the server keeps the last of exactly this name, the client the first in any letter case)",
                m_load.definitions[i].place);
            // Without a full string space the stored index is -1, which means no cause, so a sound
            // really named "" stays a problem of its own.
            if (row.name.empty()) m_report.problems.back().cause = m_stringSpaceFull;
        }
    }

    void Definition(const DefinitionRecord& d, const SoundRow& row) {
        const std::string& name = d.name;
        if (!row.parsed)
            Add(ProblemKind::NotLoaded, name, "the client holds no definition under " + std::to_string(d.index),
                d.place);
        if (!d.isBlock)
            Add(ProblemKind::NotABlock, name, "is a plain value, not a block: every key takes its default",
                d.place);
        Keys(d);
        Values(d, row);
        Clips(d, row);
        // Asks the client, since blends are looked up there and not on the server. This finds only
        // targets that do not exist; chains between existing sounds are left to BlendCycles.
        if (!row.blend.empty() && m_client.GetSoundIndex(row.blend.c_str()) == SOUND_INDEX_INVALID)
            Add(ProblemKind::BlendMissing, name, "blend target " + Quoted(row.blend) + " does not exist",
                d.fields[hx::kFieldBlend].place);
    }

    void Keys(const DefinitionRecord& d) {
        for (const hx::KeyRecord& key : d.unusedKeys) {
            switch (key.use) {
                case hx::KeyUse::Unknown: {
                    // Empty when no key is close enough, and then the message makes no suggestion.
                    const std::string nearest = NearestKey(key.name);
                    Add(ProblemKind::UnknownKey, d.name,
                        Quoted(key.name) + " is not a key of a definition and is ignored" +
                            (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"),
                        key.place);
                    break;
                }
                case hx::KeyUse::Repeated:
                    Add(ProblemKind::RepeatedKey, d.name, Quoted(key.name) + " is given again: only the first is read",
                        key.place);
                    break;
                // The two ends count only as a pair, so the message names the partner that is
                // missing. The key is compared in lower case, as the script may have written it in
                // any.
                case hx::KeyUse::Ignored:
                    Add(ProblemKind::PitchIgnored, d.name,
                        Quoted(key.name) + " without " +
                            (Lower(key.name) == "pitch_min" ? "pitch_max" : "pitch_min") +
                            " is ignored: both ends come from \"pitch\"",
                        key.place);
                    break;
            }
        }
    }

    // Compares what the script gave (d) with what the client ended up using (row). Checks that
    // rest on the client's values alone ask for row.parsed first, because without a definition in
    // the client those values say nothing about the script.
    void Values(const DefinitionRecord& d, const SoundRow& row) {
        const std::string& name = d.name;
        const hx::FieldRecord& channel = d.fields[hx::kFieldChannel];
        if (channel.source == ValueSource::Unrecognised)
            Add(ProblemKind::UnknownChannel, name,
                "channel " + Quoted(channel.raw) + " is not one of " + hx::ChannelNameTable[0].name + " ... " +
                    std::end(hx::ChannelNameTable)[-1].name + " (letter case counts); the client gives it " +
                    std::to_string(row.channel),
                channel.place);

        const hx::FieldRecord& attn = d.fields[hx::kFieldAttn];
        // Read only when the parser kept the value as text; otherwise the default reading stands,
        // and the branches below that use it also test the type.
        const NumberReading attnNumber = attn.type == hx::ValueString ? ReadNumber(Written(attn)) : NumberReading{};
        // The order of these branches sorts a text value: a whole number such as "3000000000" is
        // fine and ends here, "0.8x" looks like a number and is reported as a bad one, and what
        // remains is taken as a name missing from the attenuations block.
        if (attn.source == ValueSource::Given && attn.type == hx::ValueString && attnNumber.whole) {
            // A number the parser keeps as text (out of the integer range): the client reads it all the same.
        } else if (attn.source == ValueSource::Given && attn.type == hx::ValueString && attnNumber.looksNumeric) {
            NotANumber(d, hx::kFieldAttn, attn, row.attn, ", and no name of the attenuations block");
        } else if (attn.source == ValueSource::Given && attn.type == hx::ValueString) {
            Add(ProblemKind::AttnMissing, name,
                "attn " + Quoted(attn.raw) + " is " +
                    (m_load.scripts.empty() || m_load.scripts[0].outcome != hx::ScriptOutcome::Loaded
                         ? std::string("a name, but there is no attenuations block")
                         : std::string("not in the attenuations block (or negative there)")) +
                    "; the sound gets " + Number(row.attn),
                attn.place);
        } else if (row.parsed && row.attn < 0.0f) {
            Add(ProblemKind::AttnNegative, name, "attn is negative (" + Number(row.attn) + ")", attn.place);
        }

        const std::pair<hx::DefinitionField, float> numeric[] = {
            {hx::kFieldVol, row.vol},           {hx::kFieldVolVar, row.volVar},
            {hx::kFieldPitchMin, row.pitchMin}, {hx::kFieldPitchMax, row.pitchMax},
            {hx::kFieldMaxDistance, row.maxDistance}};
        for (const auto& [field, value] : numeric) {
            const hx::FieldRecord& f = d.fields[field];
            // Fields that no key supplied, or that took their default, have no script text to
            // complain about.
            if (f.key < 0 || f.source == ValueSource::Default) continue;
            // A single "pitch" key fills both ends, so both fields carry the same key; skipping
            // the second keeps one mistake from being reported twice.
            if (field == hx::kFieldPitchMax && f.key == d.fields[hx::kFieldPitchMin].key) continue;  // one "pitch"
            NotANumber(d, field, f, value, "");
        }

        for (hx::DefinitionField field : {hx::kFieldVol, hx::kFieldVolVar}) {
            const hx::FieldRecord& f = d.fields[field];
            if (f.source == ValueSource::Clamped)
                Add(ProblemKind::ValueClamped, name,
                    std::string(hx::FieldName(field)) + " " + Quoted(Written(f)) + " is outside 0..1: the client uses " +
                        Number(field == hx::kFieldVol ? row.vol : row.volVar),
                    f.place);
        }

        const hx::FieldRecord& pitchMin = d.fields[hx::kFieldPitchMin];
        const hx::FieldRecord& pitchMax = d.fields[hx::kFieldPitchMax];
        for (const hx::FieldRecord* f : {&pitchMin, &pitchMax}) {
            // Leaving the loop is enough because pitchMax comes last. It also ends here when
            // neither end has a key, as both then hold the same negative value.
            if (f == &pitchMax && pitchMax.key == pitchMin.key) break;  // one "pitch" key: one message
            const char* key = f->key >= 0 ? hx::kDefinitionKeyNames[f->key] : "pitch";
            if (f->source == ValueSource::Clamped)
                Add(ProblemKind::PitchClamped, name,
                    std::string(key) + " " + Quoted(Written(*f)) + " is above " + Number(hx::kPitchLimit) +
                        ": the client uses 1",
                    f->place);
        }
        // The client's values are tested, not the text, so this also catches a bad text that was
        // read as 0. The place is that of pitch_min if it was given, else of pitch_max.
        if (row.parsed && (row.pitchMin <= 0.0f || row.pitchMax <= 0.0f))
            Add(ProblemKind::PitchClamped, name,
                "a pitch of 0 or less is played at pitch 0 (the client keeps pitch within 0.." +
                    Number(hx::kMaxPitch) + ")",
                pitchMin.source != ValueSource::Default ? pitchMin.place : pitchMax.place);
        if (row.parsed && row.pitchMin > row.pitchMax)
            Add(ProblemKind::PitchRange, name,
                "pitch_min " + Number(row.pitchMin) + " is above pitch_max " + Number(row.pitchMax), pitchMin.place);

        const hx::FieldRecord& looped = d.fields[hx::kFieldPlaylooped];
        if (looped.source == ValueSource::Given && looped.type == hx::ValueString)
            Add(ProblemKind::PlayloopedText, name,
                "playlooped " + Quoted(looped.raw) + " is not a number: it reads as " +
                    (row.looped ? "not 0, so the sound loops" : "0, so the sound does not loop"),
                looped.place);

        const hx::FieldRecord& maxDistance = d.fields[hx::kFieldMaxDistance];
        bool hasFar = false;
        for (const hx::ClipRecord& clip : d.clips) hasFar = hasFar || clip.group == hx::kGroupFar;
        // A far clip needs a distance strictly between the two limits: one at or below
        // kFarVariantMinDistance, or at or above kDefaultMaxDistance, rules it out. The two
        // reports that follow are opposites: a far clip that cannot play, and a distance that
        // calls for a far clip where there is none.
        const bool farPossible = row.maxDistance > hx::kFarVariantMinDistance && row.maxDistance < hx::kDefaultMaxDistance;
        if (hasFar && !farPossible) {
            Add(ProblemKind::FarUnreachable, name,
                std::string("the far variant can never play: ") +
                    (row.hasMaxDistance ? "maxDistance is " + Number(row.maxDistance) : "there is no maxDistance") +
                    " (it needs one above " + Number(hx::kFarVariantMinDistance) + ")",
                row.hasMaxDistance ? maxDistance.place : d.place);
        } else if (!hasFar && farPossible) {
            Add(ProblemKind::FarSilent, name,
                "beyond maxDistance " + std::to_string(static_cast<int>(row.maxDistance)) +
                    " nothing plays: the sound has no far clip",
                maxDistance.place);
        }
    }

    // The value as the script wrote it ("1e300", not the "inf" it became).
    std::string Written(const hx::FieldRecord& f) {
        // Goes back to the script text because the parsed value may have lost what was typed; the
        // recorded raw text is the fallback when nothing is found at that offset.
        const std::string written = m_lines.ValueAfter(File(f.place.file), f.place.offset);
        return written.empty() ? f.raw : written;
    }

    // A numeric key whose text the parser did not take as a number, or took
    // as one beyond a 32-bit float: what the client reads instead.
    void NotANumber(const DefinitionRecord& d, hx::DefinitionField field, const hx::FieldRecord& f, float value,
                    const std::string& besides) {
        // Decides for itself whether there is anything to report, so callers may pass good values
        // too: a proper number within range falls through to the return and adds nothing.
        const std::string text = Written(f);
        const NumberReading number = ReadNumber(text);
        const char* key = f.key >= 0 ? hx::kDefinitionKeyNames[f.key] : hx::FieldName(field);
        std::string message;
        if (f.type == hx::ValueString && !number.whole)
            message = std::string(key) + " " + Quoted(text) + " is not a number" + besides + ": the client reads " +
                      (number.leading ? "its leading number, " : "") + Number(value);
        else if (f.type == hx::ValueFloat && number.whole && !number.fitsFloat)
            message = std::string(key) + " " + Quoted(text) + " is beyond the range of a 32-bit float: it reads as " +
                      Number(static_cast<double>(static_cast<float>(std::strtod(text.c_str(), nullptr)))) +
                      ", and the client uses " + Number(value);
        else
            return;
        // Only for a value with a decimal comma: vol "0,5" gives "is not a number: the client
        // reads its leading number, 0", if 0 is what the client holds, followed by "did you mean
        // 0.5?".
        if (!number.decimalComma.empty()) message += "; did you mean " + number.decimalComma + "?";
        Add(ProblemKind::NotANumber, d.name, message, f.place);
    }

    void Clips(const DefinitionRecord& d, const SoundRow&) {
        for (int g = 0; g < hx::kClipGroupCount; ++g) {
            const hx::ClipGroupRecord& group = d.groups[g];
            // Only a list block that is present and has no entries counts; a group the definition
            // leaves out is not reported here.
            if (group.from == ClipSource::List && group.listSize == 0)
                Add(ProblemKind::EmptyClips, d.name,
                    Quoted(hx::kDefinitionKeyNames[kGroupKeys[g][0]]) + " block is empty: the sound has no " +
                        hx::ClipGroupName(g) + " clip",
                    group.place);
        }
        for (const hx::ClipRecord& clip : d.clips) {
            const std::string group = hx::ClipGroupName(clip.group);
            // Reported whether or not the clip loaded, and the checks below still run, so one clip
            // can give both this problem and a load problem.
            if (clip.name.find('\\') != std::string::npos)
                Add(ProblemKind::Backslash, d.name, group + " clip " + Quoted(clip.name) + kBackslashAdvice, clip.place);
            // The library opens a cut path: what it finds there, if anything, is not this clip.
            const std::string uncut = m_game + "/sound/" + clip.name;
            // The size includes the terminating zero, so a path of exactly kClipPathSize
            // characters is already one too long. The outcome of such a clip belongs to the
            // shortened path, which is why the checks below are skipped for it.
            if (uncut.size() >= static_cast<std::size_t>(hx::kClipPathSize)) {
                Add(ProblemKind::PathCut, d.name,
                    group + " clip " + Quoted(clip.name) + ": its full path " + uncut + " is " +
                        std::to_string(uncut.size()) + " characters, and the library cuts clip paths to " +
                        std::to_string(hx::kClipPathSize - 1) + " (it opened " + clip.result.fullPath +
                        "); use a shorter game folder or clip name",
                    clip.place);
                continue;
            }
            if (clip.result.outcome == ClipOutcome::Loaded) continue;
            const std::string relative = "sound/" + clip.name;
            std::string message = group + " clip " + Quoted(clip.name);
            if (clip.from == ClipSource::Default) message += " (the default: the definition names no clip)";
            // The starting kind also serves for a path that is there but is not a file; the cases
            // below replace it where they know better.
            ProblemKind kind = ProblemKind::ClipMissing;
            switch (clip.result.outcome) {
                case ClipOutcome::Missing: {
                    message += " did not load (" + relative + " is not there)";
                    // Looks for the same path in another letter case. A hit changes the kind and
                    // adds the real name, which is usually all that is needed to correct the
                    // script.
                    std::string other = m_paths.Find(m_game, relative);
                    if (!other.empty()) {
                        other.erase(0, m_game.size() + 1);
                        message += "; a file differs only in letter case: " + other;
                        kind = ProblemKind::ClipCase;
                    }
                    break;
                }
                case ClipOutcome::NotAFile:
                    message += " did not load (" + relative + " is not a file)";
                    break;
                case ClipOutcome::Undecodable:
                    // Causes are tried from the most certain to the least: a file that cannot be
                    // read, an encoding the library does not take, and last a plain failure to
                    // decode. The break here leaves the whole switch, so the library's own message
                    // is not added for an unreadable file.
                    if (const PathState state = StateOf(clip.result.fullPath); state.kind == PathKind::Unreadable) {
                        kind = ProblemKind::ClipUnreadable;
                        message += " did not load: " + relative + " " + Describe(state);
                        break;
                    }
                    if (const std::string encoding = UnreadableEncoding(clip.result.fullPath); !encoding.empty()) {
                        kind = ProblemKind::ClipEncoding;
                        message += " did not load: " + relative + " is " + encoding +
                                   ", which the audio library does not read (it reads " + kReadableEncodings + ")";
                    } else {
                        kind = ProblemKind::ClipUndecodable;
                        message += " did not load: " + relative + " is there, but the audio library cannot decode it";
                    }
                    // Added after both the encoding and the general message, squeezed onto one
                    // line so that it fits within the brackets.
                    if (!clip.result.audioMessage.empty())
                        message += " (it says: " + OneLine(clip.result.audioMessage) + ")";
                    break;
                case ClipOutcome::OutOfMemory:
                    kind = ProblemKind::ClipMemory;
                    message += " did not load: the memory left could not hold the samples of " + relative;
                    break;
                // Cannot be reached, as loaded clips were passed over above; it is listed so that
                // the switch names this outcome too.
                case ClipOutcome::Loaded:
                    break;
            }
            Add(kind, d.name, message, clip.place);
        }
    }

    // Blend chains that come back on themselves never end. Each sound is
    // followed once: a chain stops at a sound already followed.
    void BlendCycles() {
        // A sound has at most one blend, so each start gives a single chain. With 0 -> 1 -> 2 ->
        // 1, the chain from 0 collects 0, 1, 2 and finds 1 still on it, so the cycle is reported
        // from sound 1 on; sounds 1 and 2 are then done and not reported again.
        const std::size_t n = m_report.sounds.size();
        std::vector<std::uint8_t> state(n, 0);  // 0 not yet, 1 on the chain followed now, 2 done
        std::vector<unsigned> chain;
        for (std::size_t start = 0; start < n; ++start) {
            if (state[start]) continue;
            chain.clear();
            std::size_t at = start;
            for (;;) {
                // Each pass marks a sound that was not yet visited, so the inner loop ends after n
                // passes at most.
                state[at] = 1;
                chain.push_back(static_cast<unsigned>(at));
                const std::string& blend = m_report.sounds[at].blend;
                if (blend.empty()) break;
                const SoundIndex next = m_client.GetSoundIndex(blend.c_str());
                // Ends the chain without a report: the target does not exist, has no row to
                // follow, or was followed before, in which case a cycle through it has already
                // been reported.
                if (next == SOUND_INDEX_INVALID || next >= n || state[next] == 2) break;
                if (state[next] == 1) {
                    // The part of the chain before this point only leads into the cycle and is
                    // left out of the path, and the problem is given to the first sound that is
                    // really on the cycle.
                    auto first = std::find(chain.begin(), chain.end(), next);
                    std::string path;
                    for (auto it = first; it != chain.end(); ++it) path += m_report.sounds[*it].name + " -> ";
                    path += m_report.sounds[next].name;
                    Add(ProblemKind::BlendCycle, m_report.sounds[*first].name, "blend chain " + path + " never ends",
                        m_load.definitions[*first].fields[hx::kFieldBlend].place);
                    break;
                }
                at = next;
            }
            // Runs however the chain ended. Were these sounds left at 1, a later chain that
            // reaches them would be taken for a cycle.
            for (unsigned i : chain) state[i] = 2;
        }
    }

    std::map<std::string, int> m_causes;  // file -> the problem that explains its later errors
    int m_stringSpaceFull = -1;           // the problem of a full string space, when there is one
    CheckReport& m_report;
    const hx::LoadReport& m_load;
    hx::CSoundSystemClient& m_client;
    ScriptLines& m_lines;
    std::string m_game;
    PathCase m_paths;
};

}  // namespace

// Compares in lower case, so a difference in letter case alone costs nothing. It returns the key
// as the table spells it, or "" when none is near enough.
std::string NearestKey(const std::string& name) {
    const std::string lower = Lower(name);
    std::string best;
    std::size_t bestDistance = 0;
    for (const char* key : hx::kDefinitionKeyNames) {
        const std::size_t distance = EditDistance(lower, Lower(key));
        // The strict comparison keeps the earlier key of the table when two are equally near.
        if (best.empty() || distance < bestDistance) {
            best = key;
            bestDistance = distance;
        }
    }
    // A misspelling changes a few letters, not most of them.
    const std::size_t allowed = std::max<std::size_t>(2, lower.size() / 3);
    // "pitchmin" has 8 letters, so 2 changes are allowed, and "pitch_min" is 1 away: it is
    // suggested. A name of 9 letters allows 3, and shorter ones still allow 2.
    return bestDistance <= allowed ? best : "";
}

// Needs report.sounds and report.namesNotStored filled in beforehand, since the passes read them.
// Grouping has to come last, because it moves the problems that the noted indices point to.
void FindProblems(CheckReport& report, const hx::LoadReport& load, hx::CSoundSystemClient& client,
                  ScriptLines& lines, const std::string& gameDirectory) {
    Finder(report, load, client, lines, gameDirectory).Run();
    GroupUnderCauses(report.problems);
}

// Example: A, B, C caused by 0 and D caused by 1 become A, C, B, D, and D's cause is now 2. A
// cause must be a valid index of a problem that has no cause itself: an effect of an effect would
// not be carried over.
void GroupUnderCauses(std::vector<Problem>& problems) {
    std::vector<std::vector<int>> effects(problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i)
        if (problems[i].cause >= 0) effects[static_cast<std::size_t>(problems[i].cause)].push_back(static_cast<int>(i));
    std::vector<Problem> grouped;
    grouped.reserve(problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // Effects are placed together with their cause. One already moved is still skipped here,
        // because moving leaves its integer cause as it was.
        if (problems[i].cause >= 0) continue;
        const int at = static_cast<int>(grouped.size());
        grouped.push_back(std::move(problems[i]));
        // Effects keep the order in which they were found, and their cause is renumbered to the
        // position it has in the new list.
        for (int e : effects[i]) {
            grouped.push_back(std::move(problems[static_cast<std::size_t>(e)]));
            grouped.back().cause = at;
        }
    }
    problems = std::move(grouped);
}

}  // namespace hxhost
