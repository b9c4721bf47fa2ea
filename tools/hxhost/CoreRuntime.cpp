#include "CoreRuntime.h"

#include "HostSimulator.h"
#include "hostlink/CHXShared.h"
#include "keyvalues/EscapeTables.h"
#include "keyvalues/KeyValuesSystem.h"

namespace hxhost {

void StartCore() {
    if (hx::g_KeyValuesSystem.Live()) return;
    hx::g_KeyValuesSystem.Construct();
    hx::BuildEscapeTables();
    hx::CHXShared shared;
    shared.ConnectConsole(hxsim::HostSimulator::Get().ConsoleTable());
}

void StopCore() { hx::g_KeyValuesSystem.Destroy(); }

}  // namespace hxhost
