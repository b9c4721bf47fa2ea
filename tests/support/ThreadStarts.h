// Waiting, before a test program ends, until each of its threads has started.
#pragma once

namespace hxtest {

// Windows: returns once every thread of the process has been through its
// start (its thread-attach notices), or after a few seconds at most. Wine
// (8.0 seen) sometimes dies of SIGSEGV when ExitProcess ends a thread that is
// still starting, and the audio library starts its mixer and event threads
// when the device opens, often moments before a test program ends.
// Elsewhere it returns at once.
void WaitForThreadsToStart();

}  // namespace hxtest
