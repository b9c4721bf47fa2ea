// The filling side of a LoadReport: while a load runs with a report attached,
// it watches the parser (where each node and each error is) and gives the
// numbering walk and the definition parse one place to note what they did.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "keyvalues/ParseObserver.h"
#include "sound/core/LoadReport.h"

namespace hx {

class LoadRecorder final : public ParseObserver {
public:
    explicit LoadRecorder(LoadReport& report) : m_report(report) {}
    LoadRecorder(const LoadRecorder&) = delete;
    LoadRecorder& operator=(const LoadRecorder&) = delete;

    std::uint32_t FileIndex(const char* path);

    // A script of the walk, parsed with this recorder watching. Forgets the
    // places of the previous script's nodes: that tree is gone, and its node
    // storage is handed out again.
    bool LoadScript(KeyValues& tree, const char* path);
    // The script the walk reads now: its record, and problems that concern it.
    void ScriptDone(ScriptOutcome outcome);
    void Problem(LoadProblemKind kind, const std::string& details);
    // A top-level block of the script after its first that holds
    // "SoundDefs": the walk never reads it.
    void OuterBlockIgnored(const KeyValues& block);

    // The definition the walk hands to the parse next.
    DefinitionRecord& BeginDefinition(SoundIndex index, KeyValues* node);
    DefinitionRecord* Current() { return m_current; }

    // Where the parser read a node of the current script's tree.
    ScriptPlace PlaceOf(const KeyValues* node) const;

    // ParseObserver.
    void NodeRead(const KeyValues& node, const ParsePosition& at) override;
    void ErrorReported(const char* message, const ParsePosition& at) override;
    void IncludeFailed(const char* path, const ParsePosition& at) override;

private:
    struct Opened {
        const KeyValues* node = nullptr;
        ScriptPlace place;
    };

    std::uint32_t FileOf(const char* path);

    LoadReport& m_report;
    std::unordered_map<std::string, std::uint32_t> m_fileIndex;
    bool m_haveLast = false;
    std::uint32_t m_lastFile = 0;  // the file of the last node read
    std::uint32_t m_script = 0;        // the script the walk reads
    std::unordered_map<const KeyValues*, ScriptPlace> m_places;
    std::vector<Opened> m_lastAtDepth;  // the last node read at each key-path depth
    DefinitionRecord* m_current = nullptr;
};

// The value of a key as text, read without converting the node (the reads
// of a text change a numeric node in place).
std::string ValueText(KeyValues* node);

}  // namespace hx
