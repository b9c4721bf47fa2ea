// A long run of both sides through the host simulator, as a game would run
// them: rounds of HUD_Init and forced reloads; in each, random plays by name
// and by index at random positions and entities (server plays reach the
// client through the host), frames with moving entities, music started and
// stopped. It reports resident memory per round and fails when memory after
// the first round grows by more than the margin. Leaks and invalid accesses
// are judged by the tool it runs under (LeakSanitizer in the sanitizer
// build, or valgrind).
//
//   hx_soak [--rounds N] [--plays N] [--frames N] [--margin-mib N]
// The defaults are the full soak: 100 rounds, 100,000 plays, 10,000 frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GameSession.h"
#include "audio/Device.h"
#include "HostileFiles.h"
#include "HostSimulator.h"
#include "AudioDriverChoice.h"
#include "support/SoundScripts.h"
#include "sound/client/SoundSystemClient.h"
#include "support/TestPaths.h"
#include "support/ThreadStarts.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define HX_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define HX_UNDER_VALGRIND() false
#endif

namespace {

using hxtest::Key;
using hxtest::ListKey;
using reliability::ResidentKiB;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Options {
    int rounds = 100;
    int plays = 100000;
    int frames = 10000;
    long marginMiB = 4;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "soak: %s\n", what.c_str());
    std::exit(1);
}

std::string Script() {
    return hxtest::SoundScript()
        .Attenuation("ATTN_NORM", "0.8")
        .Attenuation("ATTN_IDLE", "2")
        .Definition("door", Key("clip", "a.wav") + Key("attn", "ATTN_NORM"))
        .Definition("talk")
        .Definition("stereo", Key("clip", "s.wav") + Key("pitch_min", "0.5") + Key("pitch_max", "1.5"))
        .Definition("hum", Key("clip", "a.wav") + Key("playlooped", "1"))
        .Definition("far", ListKey("clips", {"a.wav", "b.ogg"}) + ListKey("clips_far", {"c.flac"}) +
                               Key("maxDistance", "300") + Key("vol_var", "0.3"))
        .Definition("local", ListKey("clips_local", {"a.wav", "s.wav"}) + Key("clip", "b.ogg"))
        .Definition("ping", Key("clip", "a.wav") + Key("blend", "pong"))
        .Definition("pong", Key("clip", "s.wav") + Key("blend", "PING"))
        .Definition("broken", ListKey("clips", {"missing.wav", "a.wav"}))
        .Definition("door", Key("clip", "b.ogg"))
        .PlainDefinition("value", "text")
        .Text();
}

const char* const kNames[] = {"door", "talk", "stereo", "hum", "far", "local", "ping", "pong",
                              "broken", "value", "unknown"};
const char* const kMusic[] = {"theme", "other", "missing", "broken"};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds")) options.rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--plays")) options.plays = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames")) options.frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--margin-mib")) options.marginMiB = std::atol(argv[i + 1]);
        else Fail(std::string("unknown option ") + argv[i]);
    }
    if (options.rounds < 2) Fail("at least two rounds: memory is compared against the first");
    hxtool::DefaultToNullAudioDriver();
    hx::audio::RedirectLibraryMessages(nullptr);  // the audio library's notes on the broken music file

    const std::string game = hxtest::ScratchDir("soak");
    const std::string sound = game + "/sound/";
    bool made = reliability::MakeGoodClip(sound + "a.wav", 0.3) && reliability::MakeGoodClip(sound + "s.wav", 0.2) &&
                reliability::MakeGoodClip(sound + "b.ogg", 0.3) && reliability::MakeGoodClip(sound + "c.flac", 0.3) &&
                reliability::MakeGoodClip(sound + "misc/talk.wav", 0.2) &&
                reliability::MakeGoodClip(sound + "music/theme.flac", 2.0) &&
                reliability::MakeGoodClip(sound + "music/other.wav", 2.0) &&
                reliability::WriteBytes(sound + "music/broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    std::string script = Script();
    made = made && reliability::WriteBytes(game + "/scripts/sounds.txt", {script.begin(), script.end()});
    if (!made) Fail("cannot make the game files (sox?)");

    hxsim::GameSession session;
    if (std::string error = session.Start({game, hxtest::FileSystemPath(), HX_CLIENT_MODULE_PATH,
                                           hxsim::SessionStage::kServerReady});
        !error.empty())
        Fail(error);
    auto& host = session.Host();
    ISoundSystem* server = session.Server();
    ISoundSystem* client = session.Client();
    host.SetLocalPlayer(1);
    host.SetConVar("volume", 0.8f);
    host.SetConVar("suitvolume", 0.5f);

    std::mt19937 random(12345);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr int kEntities = 24;

    const int playsPerRound = options.plays / options.rounds;
    const int framesPerRound = options.frames / options.rounds;
    long firstRoundKiB = 0, peakKiB = 0, lastKiB = 0;
    long plays = 0, frames = 0;
    // Evidence that the run did what it says: voices seen playing at the end
    // of each frame, and what the host was told.
    long voicesSeen = 0, attachedSeen = 0, poolFull = 0, musicStarted = 0, notRegistered = 0;
    const auto* view = static_cast<const hx::CSoundSystemClient*>(client);
    std::printf("soak: %d rounds, %d plays and %d frames a round\n", options.rounds, playsPerRound, framesPerRound);
    for (int round = 0; round < options.rounds; ++round) {
        client->HUD_Init();
        server->LoadScripts(true);
        client->LoadScripts(true);
        for (int e = 1; e <= kEntities; ++e)
            host.SetEntity(e, uniform(-2000, 2000), uniform(-2000, 2000), uniform(-50, 50), pick(3) == 0);
        // Music from both sides at the start of every round, and more below.
        client->PlayMusic(kMusic[round % 2], true);
        server->PlayMusic(kMusic[(round + 1) % 2], false);

        int frame = 0;
        for (int play = 0; play < playsPerRound; ++play, ++plays) {
            const float x = uniform(-3000, 3000), y = uniform(-3000, 3000), z = uniform(-100, 100);
            const int entity = pick(4) == 0 ? 0 : pick(kEntities + 8);  // some have no record
            const char* name = kNames[pick(11)];
            switch (pick(6)) {
            case 0: server->PlaySound(name, x, y, z, entity, pick(2)); break;
            case 1: client->PlaySound(name, x, y, z, entity, false); break;
            case 2: client->PlaySoundWithOverrides(name, x, y, z, uniform(-0.5f, 1.5f), pick(4) - 1, entity); break;
            case 3: client->PlaySoundByIndex(static_cast<SoundIndex>(pick(14)), x, y, z, entity, false); break;
            case 4: server->StopSound(name, entity); break;
            default: client->StopSoundByIndex(static_cast<SoundIndex>(pick(11)), entity); break;
            }
            if (pick(40) == 0) client->UseLocalVariant();
            if (pick(150) == 0) (pick(3) ? server->PlayMusic(kMusic[pick(4)], pick(2)) : server->StopMusic());
            if (pick(200) == 0) client->PlayMusic(kMusic[pick(4)], false);
            host.Pump();
            // Frames spread over the round's plays.
            while (frame < framesPerRound &&
                   static_cast<long>(frame) * playsPerRound <= static_cast<long>(play) * framesPerRound) {
                for (int e = 1; e <= kEntities; ++e)
                    host.SetEntityOrigin(e, uniform(-2000, 2000), uniform(-2000, 2000), uniform(-50, 50));
                if (pick(10) == 0) host.RemoveEntity(1 + pick(kEntities));
                host.AdvanceTime(0.016f);
                client->Update(uniform(-500, 500), uniform(-500, 500), 0, 1, 0, 0, 0, 0, 0, 1 + pick(3));
                ++frame, ++frames;
                for (int slot = 0; slot < view->Voices().Size(); ++slot) voicesSeen += view->Voices().At(slot).IsPlaying();
                attachedSeen += static_cast<long>(view->PlayingVoices().size());
            }
            // The host's own logs are not the library's memory.
            poolFull += static_cast<long>(host.AltPrints().size());
            for (const std::string& print : host.Prints()) {
                musicStarted += print.rfind("Playing music", 0) == 0;
                notRegistered += print.find("has not been registered") != std::string::npos;
            }
            host.ClearPrints();
            host.ClearSent();
            host.ClearRandomRequests();
        }
        lastKiB = ResidentKiB();
        if (round == 0) firstRoundKiB = lastKiB;
        if (lastKiB > peakKiB) peakKiB = lastKiB;
        if (round == 0 || round + 1 == options.rounds || (round + 1) % 10 == 0)
            std::printf("soak: round %3d  resident %7.1f MiB\n", round + 1, lastKiB / 1024.0);
    }
    session.Stop();
    const long growthKiB = peakKiB - firstRoundKiB;
    std::printf("soak: %ld plays, %ld frames, %d rounds; resident after round 1 %.1f MiB, at the end %.1f MiB, "
                "peak growth %.1f MiB (margin %ld MiB%s)\n",
                plays, frames, options.rounds, firstRoundKiB / 1024.0, lastKiB / 1024.0, growthKiB / 1024.0,
                options.marginMiB, kSanitized || HX_UNDER_VALGRIND() ? ", not applied under a memory tool" : "");
    std::printf("soak: seen per frame on average %.1f playing voices, %.1f attached; %ld pool-full refusals, "
                "%ld music starts, %ld unknown names\n",
                frames ? static_cast<double>(voicesSeen) / frames : 0.0,
                frames ? static_cast<double>(attachedSeen) / frames : 0.0, poolFull, musicStarted, notRegistered);
    if (voicesSeen == 0 || musicStarted == 0) Fail("nothing played: the soak did not run what it says");
    // The margin judges the library's own allocations; the memory tools keep
    // freed blocks in quarantine, which grows resident memory on its own.
    const bool judged = !kSanitized && !HX_UNDER_VALGRIND();
    if (judged && growthKiB > options.marginMiB * 1024) Fail("resident memory grew across the rounds");
    hxtest::WaitForThreadsToStart();
    return 0;
}
