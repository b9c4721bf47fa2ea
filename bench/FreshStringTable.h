// The string table as a module has it when it loads a game. Other benchmarks
// in this program fill the process's table with names of their own (one
// interns a 200,000-sound script), which no game's load would meet; the
// key-values and script benchmarks start from a fresh table, rebuilt only
// when no tree is alive.
#pragma once

#include "keyvalues/KeyValuesSystem.h"

namespace hxbench {

inline void FreshStringTable() {
    if (hx::g_KeyValuesSystem.Live() && hx::KeyValuesSystem().LiveNodes() == 0) {
        hx::g_KeyValuesSystem.Destroy();
        hx::g_KeyValuesSystem.Construct();
    }
}

}  // namespace hxbench
