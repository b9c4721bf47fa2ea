// A whole sound script load on both sides from arbitrary bytes: the main
// script, an added script and a file that either may include, then a play
// of every index the client now holds (by index and by name, on both sides,
// through the host to the client's hooks), frames, and a forced reload of
// the same files.
//
// Input: up to three parts separated by the byte 0x1E: "scripts/sounds.txt",
// "scripts/added.txt" and "scripts/inc.txt".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "soundgame/FuzzSoundGame.h"

namespace {

constexpr std::uint8_t kSeparator = 0x1E;
const char* const kFiles[] = {"scripts/sounds.txt", "scripts/added.txt", "scripts/inc.txt"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& game = hxfuzz::SoundGame::Get();
    for (ISoundSystem* side : {game.Server(), game.Client()}) side->AddScript("scripts/added.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& game = hxfuzz::SoundGame::Get();
    const std::uint8_t* part = data;
    const std::uint8_t* end = data + size;
    for (int file = 0; file < 3; ++file) {
        const std::uint8_t* stop = file < 2 ? static_cast<const std::uint8_t*>(
                                                  std::memchr(part, kSeparator, end - part))
                                            : nullptr;
        if (!stop) stop = end;
        game.Write(kFiles[file], part, static_cast<std::size_t>(stop - part));
        part = stop < end ? stop + 1 : end;
    }

    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(true);
    game.PlayEverything();
    // Unforced and forced reloads over what is playing.
    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(false);
    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(true);
    game.PlayEverything();
    game.ForgetHostLogs();
    return 0;
}
