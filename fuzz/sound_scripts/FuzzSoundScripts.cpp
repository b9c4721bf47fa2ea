// A whole sound script load on both sides from arbitrary bytes: the main
// script, an added script and a file that either may include, then a play
// of every index the client now holds (by index and by name, on both sides,
// through the host to the client's hooks), frames, unforced reloads and a
// forced client reload of the same files over what plays, and the plays again.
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
    game.BeginInput(data, size);
    const std::uint8_t* part = data;
    const std::uint8_t* end = data + size;
    for (int file = 0; file < 3; ++file) {
        const std::uint8_t* stop = file < 2 ? static_cast<const std::uint8_t*>(
                                                  std::memchr(part, kSeparator, end - part))
                                            : nullptr;
        if (!stop) stop = end;
        game.SetScript(kFiles[file], std::string(reinterpret_cast<const char*>(part),
                                                 static_cast<std::size_t>(stop - part)));
        part = stop < end ? stop + 1 : end;
    }

    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(true);
    game.PlayEverything();
    // Unforced reloads over what is playing, then a forced one on the client,
    // which stops the music and destroys what the voices play. (A forced
    // server reload would repeat the next input's first load.)
    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(false);
    game.Client()->LoadScripts(true);
    game.PlayEverything();
    game.EndInput();
    return 0;
}
