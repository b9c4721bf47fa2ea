// Loading the host file system module from the library search path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "hostlink/HostFileSystem.h"
#include "support/TestPaths.h"

namespace {

using SetDirFn = void (*)(const char*);

TEST(FileSystemOnPath, LoadsOnceAndServesTheGameDirectory) {
    ASSERT_TRUE(hx::fs::LoadFileSystem());
    // Loaded by bare name: the module is now resident under its soname.
    void* module = dlopen("filesystem_stdio.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(hx::fs::LoadFileSystem());

    std::string game = hxtest::ScratchDir("fs-on-path");
    std::ofstream(game + "/hello.txt") << "hello";
    reinterpret_cast<SetDirFn>(dlsym(module, "FileSystem_SetGameDirectory"))(game.c_str());

    EXPECT_TRUE(hx::fs::FileExists("hello.txt"));
    EXPECT_FALSE(hx::fs::FileExists("absent.txt"));
    void* file = hx::fs::OpenFile("hello.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(hx::fs::FileSize(file), 5u);
    char buffer[8] = {};
    EXPECT_EQ(hx::fs::ReadFromFile(buffer, 5, file), 5);
    EXPECT_STREQ(buffer, "hello");
    hx::fs::CloseFile(file);
    EXPECT_EQ(hx::fs::OpenFile("absent.txt"), nullptr);
}

}  // namespace
