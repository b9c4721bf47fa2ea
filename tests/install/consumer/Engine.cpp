// The engine around the game: the host simulator's tables and file system
// module, then a look at what the game made the audio library play.
#include <AL/al.h>

#include <cstdio>
#include <string>

#include "GameModules.h"
#include "HostSimulator.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: consumer GAME_DIR FILESYSTEM_MODULE SOUND\n");
        return 2;
    }
    auto& host = hxsim::HostSimulator::Get();
    host.SetGameDirectory(argv[1]);
    if (!host.LoadFileSystemModule(argv[2])) {
        std::fprintf(stderr, "consumer: the installed file system module %s did not load\n", argv[2]);
        return 1;
    }
    host.SetLocalPlayer(1);
    EngineTables engine{host.ConsoleTable(), host.ServerTable(), host.ClientTable(), [] { hxsim::HostSimulator::Get().Pump(); }};
    if (std::string error = RunGame(engine, argv[3]); !error.empty()) {
        std::fprintf(stderr, "consumer: %s\n%s", error.c_str(), host.AllPrints().c_str());
        return 1;
    }
    // The library's voices are OpenAL sources of the current context.
    int playing = 0;
    for (ALuint source = 1; source < 1024; ++source) {
        if (!alIsSource(source)) continue;
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++playing;
    }
    std::printf("consumer: %d source(s) playing\n", playing);
    if (playing != 1) {
        std::fprintf(stderr, "consumer: expected the one sound to play\n%s", host.AllPrints().c_str());
        return 1;
    }
    return 0;
}
