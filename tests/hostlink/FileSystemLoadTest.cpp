// Loading the host file system module when it is not on the library path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "hostlink/HostFileSystem.h"
#include "support/TestPaths.h"

namespace {

TEST(FileSystemLoad, FailsWithoutTheModuleAndFileOperationsActAsMissing) {
    EXPECT_FALSE(hx::fs::LoadFileSystem());
    EXPECT_EQ(hx::fs::OpenFile("scripts/sounds.txt"), nullptr);
    EXPECT_FALSE(hx::fs::FileExists("scripts/sounds.txt"));
    EXPECT_EQ(hx::fs::FileSize(nullptr), 0u);
    EXPECT_FALSE(hx::fs::LoadFileSystem());  // and again, no crash
}

TEST(FileSystemLoad, RetriesAfterAFailureAndFindsAModuleTheHostLoaded) {
    ASSERT_FALSE(hx::fs::LoadFileSystem());
    // The host loads its file system module; the next attempt finds it by soname.
    void* module = dlopen(hxtest::FileSystemPath().c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_TRUE(hx::fs::LoadFileSystem());
    EXPECT_TRUE(hx::fs::LoadFileSystem());
}

}  // namespace
