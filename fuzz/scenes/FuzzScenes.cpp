// hxhost's scene files: arbitrary bytes read as a scene (held in a memfd),
// and a scene that loads runs its timeline for up to two seconds of frames
// against the library, through the game the sound targets play, with an
// overlay that takes the shapes (not drawn: fuzz_overlay draws).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Scene.h"
#include "ScenePlayer.h"
#include "overlay/DebugOverlay.h"
#include "soundgame/FuzzSoundGame.h"
#include "support/InputFile.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kMostFrames = 120;

const char kScript[] = R"("sounds"
{
    "SoundDefs"
    {
        "door" { "clip" "a.wav" }
        "talk" { "clips" { "1" "misc/talk.wav" "2" "b.ogg" } "playlooped" "1" }
        "amb"  { "clip" "c.flac" "maxDistance" "300" "clips_far" { "1" "s.wav" } }
    }
})";

hxfuzz::InputFile* g_Input = nullptr;
hx::CDebugOverlay* g_Overlay = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& game = hxfuzz::SoundGame::Get();
    game.SetScript("scripts/sounds.txt", kScript);
    for (ISoundSystem* side : {game.Server(), game.Client()}) side->LoadScripts(true);
    game.ForgetHostLogs();
    g_Overlay = new hx::CDebugOverlay;
    g_Input = new hxfuzz::InputFile("scene");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_Input->Write(data, size);
    auto& game = hxfuzz::SoundGame::Get();
    game.BeginInput(data, size);
    hxhost::Scene scene;
    const std::string problems = hxhost::LoadScene(g_Input->Path(), scene);
    if (problems.empty()) {
        // The scene's added scripts are left out: adding one stays for every later input.
        hxhost::ScenePlayer player(scene, *game.Server(), *game.Client(), *g_Overlay, game.Host());
        const double length = std::isfinite(scene.duration) ? std::clamp(scene.duration, 0.0, 2.0) : 2.0;
        for (int frame = 0; frame <= kMostFrames && frame * kFrame <= length; ++frame) player.Frame(frame * kFrame);
    }
    g_Overlay->Clear();
    game.EndInput();
    return 0;
}
