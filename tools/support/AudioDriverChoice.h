// Which OpenAL driver a program without a sound card of its own uses. OpenAL
// without a driver set probes for sound servers and then misbehaves quietly,
// so test programs, benchmarks, fuzzers and hxhost check always name one.
#pragma once

namespace hxtool {

// The null driver, unless the environment already chose a driver or a
// configuration file (a rendered test's wave writer, a user's choice).
void DefaultToNullAudioDriver();

// The null driver whatever the environment says (the fuzzers).
void UseNullAudioDriver();

// Forgets a driver named in the environment, which would override the driver
// a configuration file names; OpenAL reads both when its first device opens.
void LeaveAudioDriverToConfiguration();

}  // namespace hxtool
