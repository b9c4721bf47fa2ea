// OpenAL without a driver set probes for sound servers and then misbehaves
// quietly, so test programs always name one.
#pragma once

namespace hxtest {

// The null driver, unless the environment already chose a driver or a
// configuration file (the rendered tests' wave writer).
void DefaultToNullAudioDriver();

// Forgets a driver named in the environment, which would override the driver
// a configuration file names; OpenAL reads both when its first device opens.
void LeaveAudioDriverToConfiguration();

}  // namespace hxtest
