/*
 * Fills a LoadReport while sound scripts load, partly from parser callbacks and partly from calls
 * made by the walk over the parsed tree. LoadScript resets the per-script state and parses with
 * this object as observer, so NodeRead has stored the node places before PlaceOf, BeginDefinition
 * or OuterBlockIgnored look them up. Files are held as indices into the report's file list, which
 * lets places and problems share one copy of each path. ScriptDone and Problem charge what they
 * note to the script set by the latest LoadScript.
 */
#include "sound/core/LoadRecorder.h"

#include <cinttypes>
#include <cstdio>

#include "hostlink/HostFileSystem.h"
#include "keyvalues/ParseState.h"

namespace hx {

std::uint32_t LoadRecorder::FileIndex(const char* path) {
    // The placeholder 0 is replaced at once for a new path: the first path gets 0, the second 1,
    // matching its position in files. A null path shares the entry of the empty one.
    auto [it, inserted] = m_fileIndex.try_emplace(path ? path : "", 0);
    if (inserted) {
        it->second = static_cast<std::uint32_t>(m_report.files.size());
        m_report.files.push_back(it->first);
    }
    return it->second;
}

// Most nodes in a row come from one file: compared before hashing.
std::uint32_t LoadRecorder::FileOf(const char* path) {
    if (!path) path = "";
    // m_haveLast must be tested first: until a file is known, m_lastFile is 0 and files may be
    // empty.
    if (!m_haveLast || m_report.files[m_lastFile] != path) {
        m_lastFile = FileIndex(path);
        m_haveLast = true;
    }
    return m_lastFile;
}

bool LoadRecorder::LoadScript(KeyValues& tree, const char* path) {
    m_places.clear();
    m_lastAtDepth.clear();
    // Otherwise a problem noted before this script's first definition would carry the name of the
    // previous script's last sound.
    m_current = nullptr;
    m_script = FileIndex(path);
    return tree.LoadFile(path, ParseOptions{.observer = this});
}

void LoadRecorder::ScriptDone(ScriptOutcome outcome) {
    m_report.scripts.push_back({m_script, outcome});
    switch (outcome) {
        case ScriptOutcome::Missing:
            Problem(LoadProblemKind::ScriptMissing, "");
            break;
        case ScriptOutcome::NotParsed:
            Problem(LoadProblemKind::ScriptNotParsed, "");
            break;
        case ScriptOutcome::NoAttenuations:
            Problem(LoadProblemKind::AttenuationsUndefined, "");
            break;
        case ScriptOutcome::NoSoundDefs:
            Problem(LoadProblemKind::SoundDefsUndefined, "");
            break;
        case ScriptOutcome::Loaded:
            break;
    }
}

void LoadRecorder::Problem(LoadProblemKind kind, const std::string& details) {
    LoadProblem& problem = m_report.problems.emplace_back();
    problem.kind = kind;
    if (m_current) problem.sound = m_current->name;
    problem.script = m_script;
    problem.details = details;
}

void LoadRecorder::OuterBlockIgnored(const KeyValues& block) {
    const char* name = block.KeyName();
    Problem(LoadProblemKind::SoundDefsOutsideFirstBlock, name ? name : "");
    LoadProblem& problem = m_report.problems.back();
    const ScriptPlace place = PlaceOf(&block);
    // Problem filled in the walked script, but the block may have been read from another file, and
    // the offset only makes sense with that one.
    problem.script = place.file;
    problem.offset = place.offset;
}

DefinitionRecord& LoadRecorder::BeginDefinition(SoundIndex index, KeyValues* node) {
    DefinitionRecord& record = m_report.definitions.emplace_back();
    record.index = index;
    const char* name = node->KeyName();
    record.name = name ? name : "";
    record.script = m_script;
    record.place = PlaceOf(node);
    // A node without children still counts as a block when it has no value type.
    record.isBlock = node->FirstChild() != nullptr || node->ValueType() == ValueNone;
    // Points into the definitions vector, so it and the returned reference last only until the
    // next call here grows that vector.
    m_current = &record;
    return record;
}

ScriptPlace LoadRecorder::PlaceOf(const KeyValues* node) const {
    auto it = m_places.find(node);
    return it == m_places.end() ? ScriptPlace{m_script, kNoOffset} : it->second;
}

void LoadRecorder::NodeRead(const KeyValues& node, const ParsePosition& at) {
    const ScriptPlace place{FileOf(at.file), at.offset};
    // Node storage freed by a #base tree comes back: the newest node wins.
    m_places.insert_or_assign(&node, place);
    // Such a node keeps its place but has no slot among the depths.
    if (at.depth < 0) return;
    const auto depth = static_cast<std::size_t>(at.depth);
    if (m_lastAtDepth.size() <= depth) m_lastAtDepth.resize(depth + 1);
    m_lastAtDepth[depth] = {&node, place};
}

void LoadRecorder::ErrorReported(const char* message, const ParsePosition& at) {
    LoadProblem problem;
    problem.kind = LoadProblemKind::ParseError;
    problem.script = FileOf(at.file);
    problem.details = message ? message : "";
    problem.offset = at.offset;
    // Inside a block's body the depth is two more than where the block's
    // name was read, and the block is the last node read there in this file.
    const int blockDepth = at.depth - 2;
    // An error at depth 3 looks up the node at depth 1; depths 0 and 1 give a negative result and
    // name no block.
    if (blockDepth >= 0 && static_cast<std::size_t>(blockDepth) < m_lastAtDepth.size()) {
        const Opened& block = m_lastAtDepth[static_cast<std::size_t>(blockDepth)];
        // The last node at that depth may belong to a different file, and then it does not enclose
        // the error.
        if (block.node && block.place.file == problem.script) {
            const char* name = block.node->KeyName();
            problem.block = name ? name : "";
            problem.blockOffset = block.place.offset;
        }
    }
    if (at.depth == 0 && !m_lastAtDepth.empty() && m_lastAtDepth[0].node &&
        m_lastAtDepth[0].place.file == problem.script) {
        const char* name = m_lastAtDepth[0].node->KeyName();
        problem.outerKey = name ? name : "";
        problem.outerKeyOffset = m_lastAtDepth[0].place.offset;
    }
    m_report.problems.push_back(std::move(problem));
}

void LoadRecorder::IncludeFailed(const char* path, const ParsePosition& at) {
    LoadProblem& problem = m_report.problems.emplace_back();
    problem.kind = LoadProblemKind::IncludeFailed;
    problem.script = FileOf(at.file);
    problem.details = path ? path : "";
    problem.offset = at.offset;
}

std::string ValueText(KeyValues* node) {
    if (!node) return "";
    char text[48];
    switch (node->ValueType()) {
        case ValueString:
            return node->ReadString(nullptr, "");
        case ValueInt:
            std::snprintf(text, sizeof text, "%d", node->ReadInt(nullptr, 0));
            return text;
        case ValueFloat:
        case ValueUInt64:
            // %g keeps six significant digits: 1234567 becomes 1.23457e+06.
            std::snprintf(text, sizeof text, "%g", static_cast<double>(node->ReadFloat(nullptr, 0.0f)));
            return text;
        default:
            return "";
    }
}

}  // namespace hx
