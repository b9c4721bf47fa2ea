// main() of every gtest program: the null audio driver unless the test chose
// a driver or a configuration file (support/NullAudioDriver.h). It ends only
// once its threads have started (see ThreadStarts.h).
#include <gtest/gtest.h>

#include "support/NullAudioDriver.h"
#include "support/ThreadStarts.h"

int main(int argc, char** argv) {
    hxtest::DefaultToNullAudioDriver();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    hxtest::WaitForThreadsToStart();
    return result;
}
