// A module program loads the library from a folder of its own. The host file
// system module is found beside the library; one the host has loaded comes
// first; when none can be had the console says why, once per attempt, in the
// loader's own words.
#include <gtest/gtest.h>

#include <filesystem>

#include "../tools/HxhostRunner.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

TEST(FileSystemBesideTheLibrary, FoundThereTheHostsOwnFirstAndEveryFailureSaid) {
    const std::string scratch = hxtest::ScratchDir("fs_beside_library");
    const std::string game = scratch + "/game";
    hxtest::WriteToneGame(game);
    struct Case {
        const char* name;
        std::string beside;  // what lies beside the library as filesystem_stdio.so ("" nothing)
        bool hostLoadsOwn;
        bool foundByRunPath;  // found only through the library's run path
        bool registered;
        std::string console;  // the line printed at each of the two attempts ("" none)
    } cases[] = {
        {"nothing anywhere", "", false, false, false,
         "console: cannot load the host file system module filesystem_stdio.dll: filesystem_stdio.so: cannot open "
         "shared object file: No such file or directory\n"},
        {"our module beside the library", hxtest::FileSystemPath(), false, true, true, ""},
        {"a file that is no library", "garbage", false, false, false,
         "console: cannot load the host file system module filesystem_stdio.dll: "},
        {"a module of another interface", HX_NO_INTERFACE_MODULE, false, true, false,
         "console: the host file system module filesystem_stdio.dll gives no VFileSystem009 interface\n"},
        {"the host's own before a broken one beside", "garbage", true, false, true, ""},
    };
    for (const Case& c : cases) {
#if defined(HX_SANITIZED_BUILD)
        // ASan's dlopen interceptor is the loader's caller there: the run path
        // searched is its own, not the library's.
        if (c.foundByRunPath) continue;
#endif
        const std::string dir = scratch + "/" + std::to_string(&c - cases);
        fs::create_directories(dir);
        fs::copy_file(hxtest::ModulePath(), dir + "/hx_shared.so");
        if (c.beside == "garbage")
            hxtest::WriteFile(dir + "/filesystem_stdio.so", "not a shared object\n");
        else if (!c.beside.empty())
            fs::copy_file(c.beside, dir + "/filesystem_stdio.so");
        std::vector<std::string> args{HX_MODULE_PROGRAM, dir + "/hx_shared.so", game};
        if (c.hostLoadsOwn) args.push_back(hxtest::FileSystemPath());
        // Run from elsewhere: scripts come from the game directory, not the current one.
        auto r = hxtest::RunProgram(args, scratch);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out.rfind(c.registered ? "index 0\n" : "index 65535\n", 0), 0u) << c.name << "\n" << r.out;
        if (c.console.empty()) {
            EXPECT_EQ(r.out.find("file system module"), std::string::npos) << c.name << "\n" << r.out;
        } else {
            EXPECT_EQ(CountOf(r.out, c.console), 2) << c.name << "\n" << r.out;
            EXPECT_EQ(CountOf(r.out, "file system module"), 2) << c.name << ": once per attempt\n" << r.out;
        }
    }
}

}  // namespace
