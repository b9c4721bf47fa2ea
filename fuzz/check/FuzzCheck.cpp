// hxhost check over a game directory made from the input: the main sound
// script, an added one and three clip files (a WAV, an Ogg and a FLAC name,
// any bytes in them), then the check's whole load and report, as text and as
// JSON. The check brings up and tears down its own copy of the sound code
// each time, as the command does.
//
// Input: up to five parts separated by the byte 0x1E, in the order of kFiles.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "AudioDriverChoice.h"
#include "Options.h"
#include "audio/Device.h"

namespace hxhost {
int RunCheck(const CheckOptions& options);
}

namespace {

constexpr std::uint8_t kSeparator = 0x1E;
const char* const kFiles[] = {"scripts/sounds.txt", "scripts/added.txt", "sound/a.wav", "sound/b.ogg",
                              "sound/music/c.flac"};
std::string g_Game;
hx::audio::DeviceHold* g_Device = nullptr;  // to exit

void RemoveGame() {
    std::error_code ignored;
    std::filesystem::remove_all(g_Game, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/hx-fuzz-check-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_Game = pattern;
    for (const char* dir : {"/scripts", "/sound/music"}) std::filesystem::create_directories(g_Game + dir);
    std::atexit(RemoveGame);
    // The audio device stays open across inputs, as in a game: each check
    // would otherwise open and close it.
    hxtool::UseNullAudioDriver();
    g_Device = new hx::audio::DeviceHold;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* part = data;
    const std::uint8_t* end = data + size;
    for (const char* file : kFiles) {
        const void* found = part < end ? std::memchr(part, kSeparator, static_cast<std::size_t>(end - part)) : nullptr;
        const std::uint8_t* stop = found ? static_cast<const std::uint8_t*>(found) : end;
        std::ofstream(g_Game + "/" + file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(part), static_cast<std::streamsize>(stop - part));
        part = stop < end ? stop + 1 : end;
    }
    hxhost::CheckOptions options;
    options.game = g_Game;
    options.scripts = {"scripts/added.txt"};
    options.json = size % 2 == 1;  // the text report or the JSON one
    const int status = hxhost::RunCheck(options);
    if (status != 0 && status != 1) __builtin_trap();  // 2: the check could not run at all
    return 0;
}
