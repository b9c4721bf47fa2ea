// hxhost check over a game directory whose files may be anything but files:
// each path the scripts name (the main script, an added one, an included
// one, clips) becomes, by the input, a file with the input's bytes, a
// directory, a FIFO, a file that cannot be read, or a link (to another of
// the paths, to nothing, to itself). The check must end with its report and
// status 0 or 1, never block, throw or crash.
//
// Input: per path, one byte choosing what it is, then (for a file) its bytes
// up to the byte 0x1E; the last byte's low bits choose the report's form.
#include <sys/stat.h>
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

namespace fs = std::filesystem;

constexpr std::uint8_t kSeparator = 0x1E;
const char* const kPaths[] = {"scripts/sounds.txt", "scripts/added.txt", "scripts/inc.txt", "sound/a.wav",
                              "sound/b.ogg",        "sound/sub"};
constexpr std::size_t kPathCount = sizeof kPaths / sizeof kPaths[0];
// What the scripts say when the input gives them no bytes of their own.
const char* const kDefaultScript =
    "\"sounds\" { \"attenuations\" { } \"SoundDefs\" { \"a\" { \"clips\" { \"1\" \"a.wav\" \"2\" \"b.ogg\" "
    "\"3\" \"sub\" \"4\" \"sub/x.wav\" } } } }\n#include \"inc.txt\"\n";

enum class Kind { File, Directory, Fifo, Unreadable, LinkToNext, LinkToNothing, LinkToSelf, Count };

std::string g_Game;
hx::audio::DeviceHold* g_Device = nullptr;  // to exit

void RemoveGame() {
    std::error_code ignored;
    fs::remove_all(g_Game, ignored);
}

void Make(const std::string& full, Kind kind, const std::string& bytes, const std::string& next) {
    switch (kind) {
        case Kind::File:
        case Kind::Unreadable:
            std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
            if (kind == Kind::Unreadable) chmod(full.c_str(), 0);
            break;
        case Kind::Directory: fs::create_directories(full); break;
        case Kind::Fifo: mkfifo(full.c_str(), 0644); break;
        case Kind::LinkToNext: symlink(next.c_str(), full.c_str()); break;
        case Kind::LinkToNothing: symlink((full + ".none").c_str(), full.c_str()); break;
        case Kind::LinkToSelf: symlink(full.c_str(), full.c_str()); break;
        case Kind::Count: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/hx-fuzz-check-paths-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_Game = pattern;
    std::atexit(RemoveGame);
    hxtool::UseNullAudioDriver();
    g_Device = new hx::audio::DeviceHold;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ignored;
    for (const char* dir : {"scripts", "sound"}) fs::remove_all(g_Game + "/" + dir, ignored);
    fs::create_directories(g_Game + "/scripts");
    fs::create_directories(g_Game + "/sound");
    const std::uint8_t* part = data;
    const std::uint8_t* end = data + size;
    for (std::size_t i = 0; i < kPathCount; ++i) {
        const Kind kind = part < end ? static_cast<Kind>(*part++ % static_cast<int>(Kind::Count)) : Kind::File;
        const void* found = part < end ? std::memchr(part, kSeparator, static_cast<std::size_t>(end - part)) : nullptr;
        const std::uint8_t* stop = found ? static_cast<const std::uint8_t*>(found) : end;
        std::string bytes(reinterpret_cast<const char*>(part), static_cast<std::size_t>(stop - part));
        part = stop < end ? stop + 1 : end;
        if (bytes.empty() && i < 3) bytes = kDefaultScript;
        const std::string full = g_Game + "/" + kPaths[i];
        Make(full, kind, bytes, g_Game + "/" + kPaths[(i + 1) % kPathCount]);
    }
    hxhost::CheckOptions options;
    options.game = g_Game;
    options.scripts = {"scripts/added.txt", "scripts"};
    const std::uint8_t form = size > 0 ? data[size - 1] : 0;
    options.json = (form & 1) != 0;
    options.problemsOnly = (form & 2) != 0;
    const int status = hxhost::RunCheck(options);
    if (status != 0 && status != 1) __builtin_trap();  // 2: the check could not run at all
    return 0;
}
