/*
 * Steers OpenAL through this process's environment, so a call matters only before OpenAL reads it.
 */
#include "support/NullAudioDriver.h"

#include <cstdlib>

namespace hxtest {

void DefaultToNullAudioDriver() {
    // With this early return, the overwrite flag below never replaces a driver already named.
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("ALSOFT_CONF")) return;
#if defined(_WIN32)
    _putenv_s("ALSOFT_DRIVERS", "null");
#else
    setenv("ALSOFT_DRIVERS", "null", 1);
#endif
}

void LeaveAudioDriverToConfiguration() {
#if defined(_WIN32)
    _putenv_s("ALSOFT_DRIVERS", "");  // an empty value removes it
#else
    unsetenv("ALSOFT_DRIVERS");
#endif
}

}  // namespace hxtest
