// The server's commands against what a client makes of them: PlaySound,
// PlaySoundByIndex, StopSound, StopSoundByIndex, PlayMusic, PlayMusicTo and
// StopMusic with arbitrary names (registered ones in other cases, long ones,
// bytes of every value, null), indices, positions (NaN and infinities
// included), entities and flags. Each call goes through the host to the
// client's message and event hooks, whose target here records the request
// it decodes; that must be the request the server was given, as far as the
// wire carries it (an entity travels as one byte in "StopSS"; a music name
// a client would cut short is not sent).
//
// Input: a sequence of operations, each one byte of kind and its fields.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ISoundSystem.h"
#include "sound/core/MessageText.h"
#include "sound/client/CommandHandlers.h"
#include "soundgame/FuzzSoundGame.h"

namespace {

const char kScript[] = R"("sounds"
{
    "SoundDefs"
    {
        "door" { "clip" "a.wav" }
        "Talk" { "clip" "b.ogg" }
        "amb/wind" { "clip" "c.flac" }
        "" { "clip" "s.wav" }
        "long_name_of_a_sound_that_goes_on_and_on" { }
    }
})";
const char* const kNames[] = {"door", "DOOR", "Talk", "talk", "amb/wind", "", "missing",
                              "long_name_of_a_sound_that_goes_on_and_on"};

struct Request {
    enum Kind { kPlay, kStop, kMusic, kStopMusic } kind;
    SoundIndex index = 0;
    float x = 0, y = 0, z = 0;
    int entity = 0;
    std::string music = {};
    bool loop = false;
};

bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const Request& a, const Request& b) {
    return a.kind == b.kind && a.index == b.index && SameFloat(a.x, b.x) && SameFloat(a.y, b.y) &&
           SameFloat(a.z, b.z) && a.entity == b.entity && a.music == b.music && a.loop == b.loop;
}
void Print(const char* what, const Request& r) {
    std::fprintf(stderr, "  %s: kind %d index %u at (%g, %g, %g) entity %d music \"%.80s\" (%zu bytes) loop %d\n",
                 what, static_cast<int>(r.kind), r.index, r.x, r.y, r.z, r.entity, r.music.c_str(),
                 r.music.size(), r.loop);
}

// The client side as the hooks see it: every request it is handed.
class RecordingClient final : public ISoundSystem {
public:
    std::vector<Request> requests;

    void PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity, bool) override {
        requests.push_back({Request::kPlay, index, x, y, z, entity, {}, false});
    }
    void StopSoundByIndex(SoundIndex index, int entity) override {
        requests.push_back({Request::kStop, index, 0, 0, 0, entity, {}, false});
    }
    void PlayMusic(const char* music, bool loop) override {
        requests.push_back({Request::kMusic, 0, 0, 0, 0, 0, music ? music : "(null)", loop});
    }
    void StopMusic() override { requests.push_back({Request::kStopMusic, 0, 0, 0, 0, 0, {}, false}); }
    void PlayMusicTo(float, float, float, const char* music, bool loop) override { PlayMusic(music, loop); }

    void Init() override {}
    void Shutdown() override {}
    void PrecacheSoundEvent() override {}
    void AddScript(const char*) override {}
    void LoadScripts(bool) override {}
    SoundIndex GetSoundIndex(const char*) override { return SOUND_INDEX_INVALID; }
    void PlaySoundWithOverrides(const char*, float, float, float, float, int, int) override {}
    void PlaySound(const char*, float, float, float, int, bool) override {}
    void StopSound(const char*, int) override {}
    void HUD_Init() override {}
    void Update(float, float, float, float, float, float, float, float, float, int) override {}
    void RegisterMessages() override {}
    void UseLocalVariant() override {}
};

RecordingClient* g_Client = nullptr;

// A name: a registered one (in another case too), arbitrary bytes up to a
// zero, or null.
const char* Name(hxfuzz::Bytes& in, std::string& storage) {
    const std::uint8_t how = in.U8();
    if (how < 128) return kNames[how % (sizeof kNames / sizeof *kNames)];
    if (how == 255) return nullptr;
    std::size_t size = in.U16() % 3000;
    const std::uint8_t* bytes = in.Take(size, &size);
    storage.assign(reinterpret_cast<const char*>(bytes), size);
    storage.resize(std::strlen(storage.c_str()));
    return storage.c_str();
}

// What the client is handed for a sound the server starts: the event carries
// the invoker's whole entity index, and no invoker reads as entity 0.
int EventEntity(int entity) { return entity > 0 ? entity : 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& game = hxfuzz::SoundGame::Get();
    game.SetScript("scripts/sounds.txt", kScript);
    game.Server()->LoadScripts(true);
    game.ForgetHostLogs();
    g_Client = new RecordingClient;
    hx::client::SetCommandTarget(g_Client);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& game = hxfuzz::SoundGame::Get();
    ISoundSystem* server = game.Server();
    game.BeginInput(data, size);
    hxfuzz::Bytes in(data, size);
    int operations = 0;
    while (!in.Empty() && ++operations <= 200) {
        std::string storage;
        std::vector<Request> expected;
        const std::uint8_t kind = in.U8() % 7;
        switch (kind) {
        case 0:
        case 1: {  // PlaySound, PlaySoundByIndex
            const char* name = kind == 0 ? Name(in, storage) : nullptr;
            const SoundIndex index = kind == 0 ? server->GetSoundIndex(name) : in.U32();
            const float x = in.Float(), y = in.Float(), z = in.Float();
            const int entity = static_cast<int>(in.U32());
            const bool flag = in.U8() & 1;
            if (kind == 0) server->PlaySound(name, x, y, z, entity, flag);
            else server->PlaySoundByIndex(index, x, y, z, entity, flag);
            if (index != SOUND_INDEX_INVALID || kind == 1)
                expected.push_back({Request::kPlay, index, x, y, z, EventEntity(entity), {}, false});
            break;
        }
        case 2:
        case 3: {  // StopSound, StopSoundByIndex
            const char* name = kind == 2 ? Name(in, storage) : nullptr;
            const SoundIndex index = kind == 2 ? server->GetSoundIndex(name) : in.U32();
            const int entity = static_cast<int>(in.U32());
            if (kind == 2) server->StopSound(name, entity);
            else server->StopSoundByIndex(index, entity);
            if (kind == 3 || (index != SOUND_INDEX_INVALID && entity != 0))
                expected.push_back({Request::kStop, index, 0, 0, 0, entity & 0xFF, {}, false});
            break;
        }
        case 4:
        case 5: {  // PlayMusic, PlayMusicTo
            const char* name = Name(in, storage);
            const bool loop = in.U8() & 1;
            if (kind == 4) {
                server->PlayMusic(name, loop);
            } else {
                const float x = in.Float(), y = in.Float(), z = in.Float();
                server->PlayMusicTo(x, y, z, name, loop);
            }
            // The server refuses what a client would cut short.
            if (hx::TravelsWhole(name ? name : ""))
                expected.push_back({Request::kMusic, 0, 0, 0, 0, 0, name ? name : "", loop});
            break;
        }
        case 6:
            server->StopMusic();
            expected.push_back({Request::kStopMusic});
            break;
        }
        g_Client->requests.clear();
        game.Host().Pump();
        bool same = g_Client->requests.size() == expected.size();
        for (std::size_t i = 0; same && i < expected.size(); ++i) same = Same(g_Client->requests[i], expected[i]);
        if (!same) {
            std::fprintf(stderr, "operation %d: the client was handed another request than the server's\n", kind);
            for (const Request& r : expected) Print("sent", r);
            for (const Request& r : g_Client->requests) Print("decoded", r);
            __builtin_trap();
        }
    }
    game.EndInput();
    return 0;
}
