/*
 * Keeps the core in one optional: repeated starts reuse the first instance, and stopping permits a
 * new one.
 */
#include "CoreRuntime.h"

#include <optional>

#include "HostSimulator.h"
#include "keyvalues/KeyValuesRuntime.h"

namespace hxhost {
namespace {
std::optional<hx::KeyValuesRuntime> g_Core;
}

void StartCore() {
    if (!g_Core) g_Core.emplace(hxsim::HostSimulator::Get().ConsoleTable());
}

void StopCore() { g_Core.reset(); }

}  // namespace hxhost
