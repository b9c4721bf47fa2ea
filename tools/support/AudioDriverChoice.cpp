/*
 * Sets or removes the environment variable by which OpenAL is told its driver, for this process
 * and those it starts later, so a call must come before OpenAL reads it.
 */
#include "AudioDriverChoice.h"

#include <cstdlib>

namespace hxtool {
namespace {

constexpr const char* kDriverVariable = "ALSOFT_DRIVERS";

void SetDriver(const char* value) {
#if defined(_WIN32)
    _putenv_s(kDriverVariable, value);  // an empty value removes it
#else
    if (*value)
        setenv(kDriverVariable, value, 1);
    else
        unsetenv(kDriverVariable);
#endif
}

}  // namespace

void DefaultToNullAudioDriver() {
    // Only the presence of either variable counts, not what it holds.
    if (std::getenv(kDriverVariable) || std::getenv("ALSOFT_CONF")) return;
    SetDriver("null");
}

void UseNullAudioDriver() { SetDriver("null"); }

void LeaveAudioDriverToConfiguration() { SetDriver(""); }

}  // namespace hxtool
