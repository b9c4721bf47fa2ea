// hxhost's own copy of the library's core code (key-values, sound core),
// linked statically: a separate instance from the loaded module, with its own
// string table, printing on the host simulator's console.
#pragma once

namespace hxhost {

// Builds the core's process-wide objects once and connects its console.
void StartCore();
void StopCore();

}  // namespace hxhost
