// Music on two cross-fading tracks: finding the file for a name, choosing a
// track, starting it, and the per-frame fade step.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/SoundFileReader.h"
#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "sound/client/ClientHost.h"
#include "sound/client/MusicPlayers.h"
#include "sound/client/SoundSystemClient.h"

namespace hx {

namespace {

constexpr const char* kMusicExtensions[] = {".flac", ".mp3", ".wav"};

enum Fade : std::int32_t { kSteady = 0, kFadingIn = 1, kFadingOut = 2 };

// Formats into a path buffer; longer output is cut to the buffer's size - 1.
void FormatPath(char (&out)[kMusicPathSize], const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, kMusicPathSize, format, args);
    va_end(args);
}

bool IsPlaying(const audio::MusicStream* player) { return player && player->IsPlaying(); }

float ClampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 100.0f ? 100.0f : volume;
}

// The music player sizes its stream buffer as sample rate times channels from
// the header, unchecked: a 44-byte WAV claiming 2^31 Hz took gigabytes.
bool HeaderFitsPlayer(const char* path) {
    audio::SoundFileReader file;
    if (!file.Open(path)) return false;
    unsigned channels = file.ChannelCount(), rate = file.SampleRate();
    return channels >= 1 && channels <= kMaxMusicChannels && rate >= 1 &&
           rate <= kMaxMusicSampleRate;
}

// A name from the server must stay inside the music folder: no absolute
// path, no drive letter, no ".." component.
bool StaysInMusicFolder(const char* name) {
    if (name[0] == '/' || name[0] == '\\') return false;
    if (((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':') return false;
    const char* part = name;
    while (true) {
        std::size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (part[length] == '\0') return true;
        part += length + 1;
    }
}

// Cuts the extension: from the last character back to the second, the first
// '.', '/' or '\' decides; only a '.' cuts.
void RemoveExtension(char* path) {
    for (std::size_t i = std::strlen(path); i-- > 1;) {
        if (path[i] == '.') {
            path[i] = '\0';
            return;
        }
        if (path[i] == '/' || path[i] == '\\') return;
    }
}

}  // namespace

void CSoundSystemClient::PlayMusic(const char* name, bool loop) {
    if (!client::MusicPlayer(0) || !client::MusicPlayer(1)) return;  // before the first HUD_Init
    if (!name) name = "";
    if (!StaysInMusicFolder(name)) {
        ConsolePrint("refusing music %s: it names a file outside sound/music\n", name);
        return;
    }

    char base[kMusicPathSize];
    FormatPath(base, "sound/music/%s", name);
    RemoveExtension(base);

    char candidate[kMusicPathSize];
    bool found = false;
    for (const char* extension : kMusicExtensions) {
        FormatPath(candidate, "%s%s", base, extension);
        if (fs::FileExists(candidate)) {
            found = true;
            break;
        }
    }
    if (!found) {
        ConsolePrint("cannot find any music matching %s\n", base);
        return;
    }

    char fullPath[kMusicPathSize];
    FormatPath(fullPath, "%s/%s", client::GameDirectory(), candidate);

    int track = 0;
    if (IsPlaying(client::MusicPlayer(0))) {
        if (!IsPlaying(client::MusicPlayer(1)))
            track = 1;
        else
            client::MusicPlayer(0)->Stop();
    }
    StartTrack(track, fullPath, loop);
}

void CSoundSystemClient::StartTrack(int track, const char* path, bool loop) {
    audio::MusicStream* player = client::MusicPlayer(track);
    if (!player) return;
    if (!HeaderFitsPlayer(path) || !player->OpenFromFile(path)) {
        player->Stop();  // as a failed open does
        ConsolePrint("Couldn't play %s\n", path);
        return;
    }
    int other = 1 - track;
    bool crossFade = IsPlaying(client::MusicPlayer(other));
    if (crossFade) {
        music[other].fade = kFadingOut;
        music[other].goalVolume = 0.0f;
    }
    music[track].goalVolume =
        client::VolumePoints(client::ConsoleVariableValue(client::g_SuitVolumeVariable));
    player->SetVolume(crossFade ? 0.0f : music[track].goalVolume);
    music[track].fade = crossFade ? kFadingIn : kSteady;
    player->SetLoop(loop);
    player->Play();
    ConsolePrint("Playing music %s on track: %i\n", path, track);
}

void CSoundSystemClient::StopMusic() {
    for (auto& track : music) {
        track.goalVolume = 0.0f;
        track.fade = kFadingOut;
    }
}

void CSoundSystemClient::PlayMusicTo(float, float, float, const char* name, bool loop) {
    PlayMusic(name, loop);
}

void CSoundSystemClient::FadeStep(int track, float target) {
    audio::MusicStream* player = client::MusicPlayer(track);
    if (!player) return;
    MusicTrackState& state = music[track];
    if (!IsPlaying(player)) {
        if (state.fade != kSteady) state.fade = kSteady;
        state.lastUpdate = client::HostTime();
        return;
    }
    float dt = client::HostTime() - state.lastUpdate;
    float volume = player->Volume();
    switch (state.fade) {
        case kSteady:
            if (volume != target) player->SetVolume(target);
            break;
        case kFadingIn:
            state.goalVolume = target;
            if (state.goalVolume > volume) {
                player->SetVolume(ClampVolume(volume + kFadeSpeed * dt));
            } else {
                player->SetVolume(state.goalVolume);
                state.fade = kSteady;
            }
            break;
        case kFadingOut:
            if (volume > state.goalVolume) {
                player->SetVolume(ClampVolume(volume - kFadeSpeed * dt));
            } else {
                state.fade = kSteady;
                player->Stop();
            }
            break;
        default:
            break;
    }
    state.lastUpdate = client::HostTime();
}

}  // namespace hx
