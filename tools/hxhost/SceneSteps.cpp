/*
 * Searches kStepKinds from the top in both directions, name to kind and back, matching names
 * exactly, case included.
 */
#include "SceneSteps.h"

namespace hxhost {

std::optional<StepKind> FindStepKind(std::string_view name) {
    for (const StepKindName& k : kStepKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const char* StepKindNameOf(StepKind kind) {
    for (const StepKindName& k : kStepKinds)
        if (k.kind == kind) return k.name;
    // Reached only for a kind without a row in the table.
    return "?";
}

std::string StepKindList() {
    std::string list;
    for (const StepKindName& k : kStepKinds) list += (list.empty() ? "" : ", ") + std::string(k.name);
    return list;
}

}  // namespace hxhost
