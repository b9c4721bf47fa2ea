// The server's commands as a client receives them: the four user messages
// and the sound event, with arbitrary bodies and records, interleaved with
// frames, entity moves and console variable changes. The scripts loaded at
// start declare every kind of definition (far and near variants, local
// clips, loops, blend chains that lead back to themselves, broken clips), so
// indices in the records reach real definitions.
//
// Input: a sequence of operations, each one byte of kind and its fields.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundgame/FuzzSoundGame.h"

namespace {

const char kScript[] = R"("sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" "ATTN_IDLE" "2" "ATTN_NONE" "0" }
    "SoundDefs"
    {
        "plain"    { }
        "value"    "just a value"
        "mono"     { "clip" "a.wav" "attn" "ATTN_NORM" "vol" "0.7" }
        "stereo"   { "clip" "s.wav" "attn" "ATTN_IDLE" "pitch_min" "0.5" "pitch_max" "1.5" }
        "loop"     { "clip" "a.wav" "playlooped" "1" }
        "far"      { "clips" { "1" "a.wav" "2" "b.ogg" } "clips_far" { "1" "c.flac" "2" "s.wav" }
                     "maxDistance" "100" "vol_var" "0.3" }
        "farnone"  { "clip" "a.wav" "maxDistance" "60" }
        "local"    { "clips_local" { "1" "a.wav" "2" "s.wav" } "clip" "b.ogg" }
        "onelocal" { "clip_local" "c.flac" }
        "blendA"   { "clip" "a.wav" "blend" "blendB" }
        "blendB"   { "clip" "s.wav" "blend" "BLENDA" }
        "self"     { "clip" "a.wav" "blend" "self" }
        "broken"   { "clips" { "1" "zero.wav" "2" "trunc.wav" "3" "huge.wav" "4" "corrupt.ogg"
                     "5" "trunc.flac" "6" "dir.wav" "7" "missing.wav" } }
        "pitch0"   { "clip" "a.wav" "pitch" "0" "vol" "-3" }
        "nanvol"   { "clip" "a.wav" "vol" "nan" "pitch" "inf" "maxDistance" "nan" }
        "mono"     { "clip" "b.ogg" }
    }
})";

const char kAdded[] = R"("added"
{
    "SoundDefs"
    {
        "added1" { "clip" "c.flac" "blend" "mono" }
        "added2" { "clips" { } "blend" "added1" }
    }
})";

enum Operation : std::uint8_t {
    kPlaySS, kStopSS, kPlayMus, kStopMus, kEvent, kFrame, kEntity, kConsole, kReload, kOperationCount
};

void Deliver(hxfuzz::SoundGame& game, const char* name, hxfuzz::Bytes& in) {
    std::size_t size = in.U16() % 4200;  // enough to pass the 2047-character text cap
    const std::uint8_t* body = in.Take(size, &size);
    game.Host().DeliverMessage(name, std::vector<std::uint8_t>(body, body + size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& game = hxfuzz::SoundGame::Get();
    game.SetScript("scripts/sounds.txt", kScript);
    game.SetScript("scripts/added.txt", kAdded);
    for (ISoundSystem* side : {game.Server(), game.Client()}) {
        side->AddScript("scripts/added.txt");
        side->LoadScripts(true);
    }
    game.ForgetHostLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& game = hxfuzz::SoundGame::Get();
    auto& host = game.Host();
    ISoundSystem* client = game.Client();
    game.BeginInput(data, size);
    hxfuzz::Bytes in(data, size);
    int operations = 0;
    bool reloaded = false;
    while (!in.Empty() && ++operations <= 400) {
        switch (in.U8() % kOperationCount) {
        case kPlaySS: Deliver(game, "PlaySS", in); break;
        case kStopSS: Deliver(game, "StopSS", in); break;
        case kPlayMus: Deliver(game, "PlayMus", in); break;
        case kStopMus: Deliver(game, "StopMus", in); break;
        case kEvent: {
            int entity = static_cast<int>(in.U32());
            float x = in.Float(), y = in.Float(), z = in.Float();
            int index = static_cast<int>(in.U32());
            host.DeliverEvent("scripts/sounds.txt", entity, x, y, z, index);
            break;
        }
        case kFrame: {
            host.AdvanceTime(static_cast<float>(in.U8()) / 32.0f);
            float px = in.Float(), py = in.Float(), pz = in.Float();
            client->Update(px, py, pz, in.Float(), in.Float(), in.Float(), 0, 0, 0,
                           static_cast<int>(in.U32()));
            break;
        }
        case kEntity: {
            int entity = in.U8();
            if (in.U8() & 1) {
                host.SetEntity(entity, in.Float(), in.Float(), in.Float(),
                               static_cast<std::int32_t>(in.U8() & 1));
            } else {
                host.RemoveEntity(entity);
            }
            break;
        }
        case kReload: {  // while sounds and music play, as a game restarting its HUD does
            // One per input: a reload costs as much as a hundred messages, and
            // a second one over the same state reaches nothing new.
            const bool restartHud = in.U8() & 1;
            if (reloaded) break;
            reloaded = true;
            if (restartHud) {
                client->HUD_Init();
                game.Server()->LoadScripts(true);
            }
            client->LoadScripts(true);
            break;
        }
        case kConsole: {
            std::uint8_t what = in.U8();
            host.SetConVar((what & 1) ? "volume" : "suitvolume", in.Float());
            if (what & 2) client->UseLocalVariant();
            break;
        }
        }
    }
    // A frame at the end lets the attached voices and the music fades run
    // over what the operations left; then back to the state set-up left.
    host.AdvanceTime(0.25f);
    client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    game.EndInput();
    return 0;
}
