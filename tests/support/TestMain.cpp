// main() of every gtest program. OpenAL without a driver set probes for
// sound servers and then misbehaves quietly, so tests always name one: the
// null driver, unless the test chose a driver or a configuration file.
// It ends only once its threads have started (see ThreadStarts.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ThreadStarts.h"

int main(int argc, char** argv) {
    if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF")) {
#if defined(_WIN32)
        _putenv_s("ALSOFT_DRIVERS", "null");
#else
        setenv("ALSOFT_DRIVERS", "null", 1);
#endif
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    hxtest::WaitForThreadsToStart();
    return result;
}
