// Every kind of problem hxhost check reports, with its severity and the name
// the report and the JSON give it. The names are a contract with mods' own
// CI: a kind keeps its name once published.
#pragma once

#include <cstddef>
#include <iterator>

namespace hxhost {

// The severity belongs to the kind, by way of the table below, so a kind cannot be an error in one
// place and a warning in another when both ask Info.
enum class Severity { Error, Warning };

// No enumerator has a value of its own, so they number from 0 without gaps, and that number is the
// row in kProblemKinds. A new kind needs its row at the same place in the table.
enum class ProblemKind {
    Script,
    ParseError,
    Include,
    IncludeCase,
    IncludeCycle,
    SecondBlock,
    StringSpace,
    Utf8Bom,
    Utf16,
    IndexMismatch,
    NotLoaded,
    NotABlock,
    UnknownKey,
    RepeatedKey,
    PitchIgnored,
    UnknownChannel,
    AttnMissing,
    AttnNegative,
    NotANumber,
    ValueClamped,
    PitchClamped,
    PitchRange,
    PlayloopedText,
    FarUnreachable,
    FarSilent,
    EmptyClips,
    Backslash,
    PathCut,
    ClipMissing,
    ClipCase,
    ClipUnreadable,
    ClipUndecodable,
    ClipEncoding,
    ClipMemory,
    BlendMissing,
    BlendCycle,
    // Must stay last, since its value is the number of kinds. It has no row, so it must not be
    // passed to Info.
    Count
};

// The name is written out apart from the enumerator, so renaming an enumerator leaves the
// published name as it was.
struct ProblemKindInfo {
    ProblemKind kind;
    Severity severity;
    const char* name;
};

// In the order of ProblemKind.
inline constexpr ProblemKindInfo kProblemKinds[] = {
    {ProblemKind::Script, Severity::Error, "script"},
    {ProblemKind::ParseError, Severity::Error, "parse-error"},
    {ProblemKind::Include, Severity::Error, "include"},
    {ProblemKind::IncludeCase, Severity::Error, "include-case"},
    {ProblemKind::IncludeCycle, Severity::Warning, "include-cycle"},
    {ProblemKind::SecondBlock, Severity::Warning, "second-block"},
    {ProblemKind::StringSpace, Severity::Error, "string-space"},
    {ProblemKind::Utf8Bom, Severity::Warning, "utf8-bom"},
    {ProblemKind::Utf16, Severity::Error, "utf16"},
    {ProblemKind::IndexMismatch, Severity::Error, "index-mismatch"},
    {ProblemKind::NotLoaded, Severity::Error, "not-loaded"},
    {ProblemKind::NotABlock, Severity::Warning, "not-a-block"},
    {ProblemKind::UnknownKey, Severity::Warning, "unknown-key"},
    {ProblemKind::RepeatedKey, Severity::Warning, "repeated-key"},
    {ProblemKind::PitchIgnored, Severity::Warning, "pitch-ignored"},
    {ProblemKind::UnknownChannel, Severity::Error, "unknown-channel"},
    {ProblemKind::AttnMissing, Severity::Error, "attn-missing"},
    {ProblemKind::AttnNegative, Severity::Warning, "attn-negative"},
    {ProblemKind::NotANumber, Severity::Warning, "not-a-number"},
    {ProblemKind::ValueClamped, Severity::Warning, "value-clamped"},
    {ProblemKind::PitchClamped, Severity::Warning, "pitch-clamped"},
    {ProblemKind::PitchRange, Severity::Warning, "pitch-range"},
    {ProblemKind::PlayloopedText, Severity::Warning, "playlooped-text"},
    {ProblemKind::FarUnreachable, Severity::Error, "far-unreachable"},
    {ProblemKind::FarSilent, Severity::Warning, "far-silent"},
    {ProblemKind::EmptyClips, Severity::Warning, "empty-clips"},
    {ProblemKind::Backslash, Severity::Warning, "backslash"},
    {ProblemKind::PathCut, Severity::Error, "path-cut"},
    {ProblemKind::ClipMissing, Severity::Error, "clip-missing"},
    {ProblemKind::ClipCase, Severity::Error, "clip-case"},
    {ProblemKind::ClipUnreadable, Severity::Error, "clip-unreadable"},
    {ProblemKind::ClipUndecodable, Severity::Error, "clip-undecodable"},
    {ProblemKind::ClipEncoding, Severity::Error, "clip-encoding"},
    {ProblemKind::ClipMemory, Severity::Error, "clip-memory"},
    {ProblemKind::BlendMissing, Severity::Error, "blend-missing"},
    {ProblemKind::BlendCycle, Severity::Error, "blend-cycle"},
};
// Stops the build when a kind has no row or a row too many. Two rows that changed places keep the
// size right, so the order is checked separately below.
static_assert(std::size(kProblemKinds) == static_cast<std::size_t>(ProblemKind::Count));

// Returns a reference into the constant table, which lasts for the whole program, so callers may
// keep it.
constexpr const ProblemKindInfo& Info(ProblemKind kind) { return kProblemKinds[static_cast<std::size_t>(kind)]; }
constexpr const char* SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

// The table is in enum order, so Info is a plain index.
constexpr bool InEnumOrder() {
    // Each row's kind must equal its index. With Include (2) and IncludeCase (3) swapped, row 2
    // would hold 3 and this returns false.
    for (std::size_t i = 0; i < std::size(kProblemKinds); ++i)
        if (static_cast<std::size_t>(kProblemKinds[i].kind) != i) return false;
    return true;
}
// Evaluated while compiling, so a misplaced row stops the build and costs nothing at run time.
static_assert(InEnumOrder());

}  // namespace hxhost
