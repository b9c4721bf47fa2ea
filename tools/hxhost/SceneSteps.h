// The kinds of step a scene's timeline holds, by the key name a scene gives
// them. The scene reader, its messages and the scene documentation all go by
// this one table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hxhost {

enum class StepKind { Play, Stop, Entity, Move, Listener, Music, StopMusic, Set, Box, Sphere, Line, Arrow, Triangle,
                      Mark, Wait };

struct StepKindName {
    StepKind kind;
    const char* name;
};

inline constexpr StepKindName kStepKinds[] = {
    {StepKind::Play, "play"},         {StepKind::Stop, "stop"},         {StepKind::Entity, "entity"},
    {StepKind::Move, "move"},         {StepKind::Listener, "listener"}, {StepKind::Music, "music"},
    {StepKind::StopMusic, "stopmusic"}, {StepKind::Set, "set"},         {StepKind::Box, "box"},
    {StepKind::Sphere, "sphere"},     {StepKind::Line, "line"},         {StepKind::Arrow, "arrow"},
    {StepKind::Triangle, "triangle"}, {StepKind::Mark, "mark"},         {StepKind::Wait, "wait"},
};

// The kind a step's key names; nullopt for a name that is no step.
std::optional<StepKind> FindStepKind(std::string_view name);
const char* StepKindNameOf(StepKind kind);
// "play, stop, ..., wait": the names in the table's order.
std::string StepKindList();

}  // namespace hxhost
