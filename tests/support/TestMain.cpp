// main() of every gtest program: the null audio driver unless the test chose
// a driver or a configuration file (AudioDriverChoice.h). It ends only
// once its threads have started (see ThreadStarts.h).
#include <gtest/gtest.h>

#include "AudioDriverChoice.h"
#include "support/ThreadStarts.h"

int main(int argc, char** argv) {
    hxtool::DefaultToNullAudioDriver();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    hxtest::WaitForThreadsToStart();
    return result;
}
