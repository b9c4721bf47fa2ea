// This process's memory and threads, as the reliability checks read them:
// from /proc and getrusage on Linux, from the process's own counters on
// Windows (psapi, a thread snapshot), which wine keeps as well.
#pragma once

namespace reliability {

long ResidentKiB();      // resident memory now
long PeakResidentMiB();  // the most resident memory so far
int ThreadCount();       // threads of this process now

}  // namespace reliability
