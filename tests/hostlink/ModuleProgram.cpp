// A game's own module program: loads hx_shared from the path given, as a
// game loads it, with the host simulator as its engine, and asks the server
// side for the game's sound. The host loads its file system module first
// only when one is given, as an engine does.
//   ModuleProgram LIBRARY GAME_DIR [HOST_FILE_SYSTEM_MODULE]
// Prints "index N" and then each console print, "console: ...".
#include <cstdio>
#include <string>

#include "GameModule.h"
#include "HostSimulator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ModuleProgram LIBRARY GAME_DIR [HOST_FILE_SYSTEM_MODULE]\n");
        return 2;
    }
    auto& host = hxsim::HostSimulator::Get();
    host.Reset();
    host.SetGameDirectory(argv[2]);
    if (argc > 3 && !host.LoadFileSystemModule(argv[3])) {
        std::fprintf(stderr, "the host's file system module did not load from %s\n", argv[3]);
        return 2;
    }
    hxsim::GameModule module;
    if (std::string error = module.Load(argv[1]); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    module.ConnectServer();
    module.ConnectClient();
    // Two starts: a failed load is tried again, and said again.
    module.Server()->Init();
    module.Server()->Init();
    module.Server()->LoadScripts(false);
    std::printf("index %d\n", static_cast<int>(module.Server()->GetSoundIndex("test.tone")));
    for (const std::string& print : host.PrintsInOrder()) std::printf("console: %s", print.c_str());
    return 0;
}
