// The music slots: finding the file for a music name and handing it to the
// tracks.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "sound/client/ClientHost.h"
#include "sound/client/MusicTracks.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/GameDirectory.h"

namespace hx {

namespace {

constexpr const char* kMusicExtensions[] = {".flac", ".mp3", ".wav"};

// Formats into a path buffer; longer output is cut to the buffer's size - 1.
void FormatPath(char (&out)[kMusicPathSize], const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, kMusicPathSize, format, args);
    va_end(args);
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
    if (!m_music.HasPlayers()) return;  // before the first HUD_Init
    if (!name) name = "";
    if (!StaysInMusicFolder(name)) {
        ConsolePrint("refusing music %s: it names a file outside sound/music\n", name);
        return;
    }

    char asked[kMusicPathSize];
    FormatPath(asked, "sound/music/%s", name);
    char base[kMusicPathSize];
    std::memcpy(base, asked, sizeof base);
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
        // The name as asked for (an extension such as ".ogg" is not among
        // those tried), and the files looked for in its place.
        char tried[kMusicPathSize];
        FormatPath(tried, "%s%s", base, kMusicExtensions[0]);
        std::string others;
        for (std::size_t i = 1; i < std::size(kMusicExtensions); ++i) others += std::string(", ") + kMusicExtensions[i];
        ConsolePrint("cannot find any music matching %s (tried %s%s)\n", asked, tried, others.c_str());
        return;
    }

    char fullPath[kMusicPathSize];
    FormatPath(fullPath, "%s/%s", GameDirectory(), candidate);

    int track = m_music.ChooseTrack();
    m_music.Start(track, fullPath, loop,
                 client::VolumePoints(client::ConsoleVariableValue(client::g_SuitVolumeVariable)));
}

void CSoundSystemClient::StopMusic() { m_music.FadeOutAll(); }

void CSoundSystemClient::PlayMusicTo(float, float, float, const char* name, bool loop) {
    PlayMusic(name, loop);
}

}  // namespace hx
