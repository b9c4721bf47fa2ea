// hxhost: runs the library on a game directory the way a game's server and
// client modules would, in one process.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "GameModule.h"
#include "HostSimulator.h"

namespace {

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string p(path);
    return p.substr(0, p.find_last_of('/'));
}

int Usage() {
    std::fprintf(stderr, "usage: hxhost play [--game DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "play") != 0) return Usage();
    std::string game = "demo";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) game = argv[++i];
        else return Usage();
    }

    const std::string dir = ExecutableDirectory();
    auto& host = hxsim::HostSimulator::Get();
    host.SetEcho(true);
    host.SetGameDirectory(game);
    if (!host.LoadFileSystemModule(dir + "/filesystem_stdio.so"))
        std::fprintf(stderr, "hxhost: the host file system module did not load\n");

    hxsim::GameModule module;
    if (std::string error = module.Load(dir + "/hx_shared.so"); !error.empty()) {
        std::fprintf(stderr, "hxhost: %s\n", error.c_str());
        return 1;
    }
    module.ConnectServer();
    module.ConnectClient();

    ISoundSystem* server = module.Server();
    server->Init();
    server->RegisterMessages();
    server->PrecacheSoundEvent();
    server->LoadScripts(false);

    ISoundSystem* client = module.Client();
    client->HUD_Init();
    client->LoadScripts(false);

    std::printf("\nhxhost: library loaded from %s, game directory %s\n", dir.c_str(), game.c_str());
    return 0;
}
