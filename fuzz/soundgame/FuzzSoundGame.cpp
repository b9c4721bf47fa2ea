#include "soundgame/FuzzSoundGame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "CreateInterface.h"
#include "audio/Device.h"
#include "IHXShared.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/core/SoundBufferCache.h"

#ifndef HX_FUZZ_FILESYSTEM_PATH
#error "HX_FUZZ_FILESYSTEM_PATH names the built filesystem_stdio.so"
#endif

namespace hxfuzz {

namespace {

[[noreturn]] void SetupFailed(const std::string& what) {
    std::fprintf(stderr, "fuzz set-up failed: %s\n", what.c_str());
    std::abort();
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// 16-bit PCM WAV of a short tone; dataSizeField lets a header lie.
std::vector<std::uint8_t> Wav(int channels, int frames, std::uint32_t dataSizeField = 0) {
    std::vector<std::uint8_t> out;
    const std::uint32_t rate = 22050;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(frames * channels * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(channels));
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<std::uint32_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSizeField ? dataSizeField : dataSize);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) Put16(out, static_cast<std::uint32_t>((i * 1500 + c * 700) & 0x7FFF));
    return out;
}

// What the module keeps for its whole life grows with what the inputs name:
// printed at exit so a long run's memory can be read against it.
// The scratch game directory goes with it.
void AtExit() {
    const hx::SoundBufferCache* cache = hx::g_SoundBufferCache.Pointer();
    std::fprintf(stderr, "soundgame: %zu clip cache entries, %zu KiB of interned key names\n",
                 cache ? cache->Size() : 0, hx::KeyValuesSystem().Strings().Used() / 1024);
    std::error_code ignored;
    std::filesystem::remove_all(SoundGame::Get().Directory(), ignored);
}

void Convert(const std::string& from, const std::string& to) {
    std::string command = "sox -q '" + from + "' '" + to + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) SetupFailed("sox could not write " + to);
}

}  // namespace

SoundGame& SoundGame::Get() {
    static SoundGame* game = new SoundGame();  // lives to exit, like the module
    return *game;
}

std::string SoundGame::Write(const std::string& relative, const void* data, std::size_t size) const {
    std::filesystem::path path = std::filesystem::path(directory_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

void SoundGame::MakeFiles() {
    auto write = [this](const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        return Write(relative, bytes.data(), bytes.size());
    };
    std::string mono = write("sound/misc/talk.wav", Wav(1, 1100));
    write("sound/a.wav", Wav(1, 600));
    std::string stereo = write("sound/s.wav", Wav(2, 600));
    Convert(mono, directory_ + "/sound/b.ogg");
    Convert(stereo, directory_ + "/sound/c.flac");

    // Broken clips: each must fail to load and change nothing else.
    write("sound/zero.wav", {});
    std::vector<std::uint8_t> good = Wav(1, 600);
    write("sound/trunc.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 30));
    write("sound/huge.wav", Wav(1, 8, 0x7FFFFFF0u));
    std::vector<std::uint8_t> junk = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 200; ++i) junk.push_back(static_cast<std::uint8_t>(i * 37));
    write("sound/corrupt.ogg", junk);
    std::ifstream flacIn(directory_ + "/sound/c.flac", std::ios::binary);
    std::vector<std::uint8_t> flac((std::istreambuf_iterator<char>(flacIn)), {});
    flac.resize(flac.size() / 3);
    write("sound/trunc.flac", flac);
    std::filesystem::create_directories(directory_ + "/sound/dir.wav");

    // Music: playable pieces, broken ones, an MP3 the audio library cannot
    // read, and a directory with a music name.
    std::string theme = write("sound/music/theme.wav", Wav(2, 4000));
    Convert(theme, directory_ + "/sound/music/theme.flac");
    write("sound/music/other.wav", Wav(1, 4000));
    write("sound/music/broken.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
    write("sound/music/huge.wav", Wav(1, 8, 0x7FFFFFF0u));
    write("sound/music/song.mp3", junk);
    std::filesystem::create_directories(directory_ + "/sound/music/dir.flac");
    write("sound/music/act1/theme.wav", Wav(1, 2000));
}

SoundGame::SoundGame() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    hx::audio::RedirectLibraryMessages(nullptr);  // the audio library's complaints about broken files

    char pattern[] = "/tmp/hx-fuzz-game-XXXXXX";
    if (!mkdtemp(pattern)) SetupFailed("no scratch directory");
    directory_ = pattern;
    MakeFiles();

    auto& host = Host();
    host.Reset();
    host.SetGameDirectory(directory_);
    if (!host.LoadFileSystemModule(HX_FUZZ_FILESYSTEM_PATH))
        SetupFailed("cannot load " HX_FUZZ_FILESYSTEM_PATH);

    auto* shared = static_cast<IHXShared*>(CreateInterface(HXSHARED_INTERFACE_VERSION, nullptr));
    server_ = static_cast<ISoundSystem*>(CreateInterface(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    client_ = static_cast<ISoundSystem*>(CreateInterface(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    if (!shared || !server_ || !client_) SetupFailed("the module lacks a service");
    clientObject_ = static_cast<hx::CSoundSystemClient*>(client_);

    shared->ConnectConsole(host.ConsoleTable());
    shared->ConnectServerEngine(host.ServerTable());
    shared->ConnectClientEngine(host.ClientTable());
    server_->Init();
    server_->RegisterMessages();
    server_->PrecacheSoundEvent();
    client_->HUD_Init();

    host.SetLocalPlayer(1);
    host.SetEntity(1, 0, 0, 0, 7);
    host.SetEntity(5, 300, 40, 0, 7);
    host.SetEntity(9, -2000, 500, 30, 8);
    host.SetConVar("volume", 0.8f);
    host.SetConVar("suitvolume", 0.6f);
    ForgetHostLogs();
    std::atexit(AtExit);
}

void SoundGame::ForgetHostLogs() {
    auto& host = Host();
    host.Pump();  // what the server sent reaches the client, then is forgotten
    host.ClearPrints();
    host.ClearSent();
    host.ClearRandomRequests();
}

void SoundGame::PlayEverything() {
    static const int kEntities[] = {0, 5, 1, 300, -4, 9};
    int n = 0;
    for (const auto& [index, definition] : clientObject_->Definitions()) {
        if (++n > 600) break;
        const float x = static_cast<float>((n % 7) * 250 - 700);
        const float y = static_cast<float>((n % 5) * 90 - 200);
        const float z = static_cast<float>(n % 3);
        const int entity = kEntities[n % 6];
        const char* name = definition->name.c_str();
        client_->PlaySoundByIndex(index, x, y, z, entity, false);
        server_->PlaySoundByIndex(index, x, y, z, entity, n % 2 == 0);
        client_->PlaySound(name, x, y, z, entity, false);
        server_->PlaySound(name, x, y, z, entity, false);
        client_->PlaySoundWithOverrides(name, x, y, z, 1.5f, n % 4 - 1, entity);
        if (n % 3 == 0) client_->UseLocalVariant();
        if (n % 4 == 0) {
            client_->StopSound(name, entity);
            server_->StopSoundByIndex(index, entity);
        }
    }
    client_->PlaySoundByIndex(SOUND_INDEX_INVALID, 0, 0, 0, 0, false);
    client_->PlaySoundByIndex(0xFFFFFFFFu, 0, 0, 0, 5, false);
    Host().Pump();  // the server's events and stops, through the client's hooks
    for (int frame = 0; frame < 3; ++frame) {
        Host().AdvanceTime(0.4f);
        Host().SetEntityOrigin(5, 300.0f - frame * 100.0f, 40, 0);
        client_->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
}

std::uint8_t Bytes::U8() { return Empty() ? 0 : data_[position_++]; }
std::uint16_t Bytes::U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
std::uint32_t Bytes::U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }
float Bytes::Float() {
    std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
const std::uint8_t* Bytes::Take(std::size_t n, std::size_t* taken) {
    *taken = n < Left() ? n : Left();
    const std::uint8_t* start = data_ + (Empty() ? size_ : position_);
    position_ += *taken;
    return start;
}

}  // namespace hxfuzz
