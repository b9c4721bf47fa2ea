#include "soundgame/FuzzSoundGame.h"

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "AudioDriverChoice.h"
#include "CreateInterface.h"
#include "audio/Device.h"
#include "audio/MusicStream.h"
#include "audio/ReadBack.h"
#include "audio/SampleBuffer.h"
#include "IHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "hostlink/HostTables.h"
#include "keyvalues/KeyValuesSystem.h"
#include "support/ConsoleArguments.h"
#include "sound/core/SoundBufferCache.h"

#ifndef HX_FUZZ_FILESYSTEM_PATH
#error "HX_FUZZ_FILESYSTEM_PATH names the built filesystem_stdio.so"
#endif

namespace hxfuzz {

namespace {

constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;
constexpr int kEntityIndices = 256;  // every index an input can name (one byte)

std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

SoundGame* g_Game = nullptr;  // set first thing in the constructor

// Keeps the formatted line (the order check's runs). Apart, so that its
// buffer is no part of the checking path's frame.
[[gnu::noinline]] void KeepLine(const char* format, va_list args) {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    g_Game->AddPrint(line);
}

// Every line's arguments are checked (a bad one shows up under the
// sanitizers); the line is formatted only when the inputs' results are
// being logged. A parse error prints a line per key of its path, so this
// runs thousands of times an input: like the check itself it is left out of
// the coverage feedback (its branch is no coverage of the library) and of
// AddressSanitizer's instrumentation, which would give every call's argument
// list a frame of its own; the reads the check makes are C library calls,
// which AddressSanitizer intercepts wherever they are made from.
__attribute__((no_sanitize("address", "coverage"))) void ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (g_Game->LoggingInputs())
        KeepLine(format, args);
    else
        CheckConsoleArguments(format, args);
    va_end(args);
}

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

// Clips last a second and music two, longer than an input runs: what an
// input hears never depends on a sound ending in real time while it runs.
// A low rate keeps them small, as every load copies its clips.
constexpr int kRate = 4000;
constexpr int kClipFrames = kRate;
constexpr int kMusicFrames = 2 * kRate;

// 16-bit PCM WAV of a tone; dataSizeField lets a header lie.
std::vector<std::uint8_t> Wav(int channels, int frames, std::uint32_t dataSizeField = 0) {
    std::vector<std::uint8_t> out;
    const std::uint32_t rate = kRate;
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

// The state's fields as text, for the report of a difference.
class StateText {
public:
    void Field(const char* label, double value) { m_out << label << ' ' << value << ' '; }
    void Record(const char* label, int key, const void* data, std::size_t size) {
        m_out << label << ' ' << key << ':' << std::hex << Fnv(kFnvStart, data, size) << std::dec << ' ';
    }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

// The same fields as bytes, each behind its label's address, so that two
// states compare with one memcmp and no formatting. Stricter than the text:
// a record is compared whole, a number to its last bit (-0 as 0, every NaN
// as one).
class StateBytes {
public:
    explicit StateBytes(std::vector<unsigned char>& out) : m_out(out) { m_out.clear(); }
    void Field(const char* label, double value) {
        if (value == 0.0) value = 0.0;
        if (value != value) value = std::numeric_limits<double>::quiet_NaN();
        Put(&label, sizeof label);
        Put(&value, sizeof value);
    }
    void Record(const char* label, int key, const void* data, std::size_t size) {
        Put(&label, sizeof label);
        Put(&key, sizeof key);
        Put(data, size);
    }

private:
    void Put(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_out.insert(m_out.end(), bytes, bytes + size);
    }
    std::vector<unsigned char>& m_out;
};

}  // namespace

SoundGame& SoundGame::Get() {
    static SoundGame* game = new SoundGame();  // lives to exit, like the module
    return *game;
}

std::string SoundGame::Write(const std::string& relative, const void* data, std::size_t size) const {
    std::filesystem::path path = std::filesystem::path(m_directory) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

void SoundGame::MakeFiles() {
    auto write = [this](const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        return Write(relative, bytes.data(), bytes.size());
    };
    std::string mono = write("sound/misc/talk.wav", Wav(1, kClipFrames + kRate / 2));
    write("sound/a.wav", Wav(1, kClipFrames));
    std::string stereo = write("sound/s.wav", Wav(2, kClipFrames));
    Convert(mono, m_directory + "/sound/b.ogg");
    Convert(stereo, m_directory + "/sound/c.flac");

    // Broken clips: each must fail to load and change nothing else.
    write("sound/zero.wav", {});
    std::vector<std::uint8_t> good = Wav(1, kClipFrames);
    write("sound/trunc.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 30));
    // A header that claims far more than the file holds: the clip is what it
    // holds, a second like the others.
    write("sound/huge.wav", Wav(1, kClipFrames, 0x7FFFFFF0u));
    std::vector<std::uint8_t> junk = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 200; ++i) junk.push_back(static_cast<std::uint8_t>(i * 37));
    write("sound/corrupt.ogg", junk);
    // Cut to a third of a three-second stream, it still holds about a second.
    Convert(write("trunc-source.wav", Wav(2, 3 * kClipFrames)), m_directory + "/trunc-source.flac");
    std::ifstream flacIn(m_directory + "/trunc-source.flac", std::ios::binary);
    std::vector<std::uint8_t> flac((std::istreambuf_iterator<char>(flacIn)), {});
    flac.resize(flac.size() / 3);
    write("sound/trunc.flac", flac);
    std::filesystem::create_directories(m_directory + "/sound/dir.wav");

    // Music: playable pieces, broken ones, an MP3 the audio library cannot
    // read, and a directory with a music name.
    std::string theme = write("sound/music/theme.wav", Wav(2, kMusicFrames));
    Convert(theme, m_directory + "/sound/music/theme.flac");
    write("sound/music/other.wav", Wav(1, kMusicFrames));
    write("sound/music/broken.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
    write("sound/music/huge.wav", Wav(1, 8, 0x7FFFFFF0u));
    write("sound/music/song.mp3", junk);
    std::filesystem::create_directories(m_directory + "/sound/music/dir.flac");
    write("sound/music/act1/theme.wav", Wav(1, kMusicFrames));
}

SoundGame::SoundGame() {
    g_Game = this;
    hxtool::UseNullAudioDriver();
    hx::audio::RedirectLibraryMessages(nullptr);  // the audio library's complaints about broken files

    char pattern[] = "/tmp/hx-fuzz-game-XXXXXX";
    if (!mkdtemp(pattern)) SetupFailed("no scratch directory");
    m_directory = pattern;
    MakeFiles();

    auto& host = Host();
    host.Reset();
    host.SetGameDirectory(m_directory);
    if (!host.LoadFileSystemModule(HX_FUZZ_FILESYSTEM_PATH))
        SetupFailed("cannot load " HX_FUZZ_FILESYSTEM_PATH);

    auto* shared = static_cast<IHXShared*>(CreateInterface(HXSHARED_INTERFACE_VERSION, nullptr));
    m_server = static_cast<ISoundSystem*>(CreateInterface(SOUNDSYSTEM_SERVER_VERSION, nullptr));
    m_client = static_cast<ISoundSystem*>(CreateInterface(SOUNDSYSTEM_CLIENT_VERSION, nullptr));
    if (!shared || !m_server || !m_client) SetupFailed("the module lacks a service");
    m_clientObject = static_cast<hx::CSoundSystemClient*>(m_client);

    // The game's own console: the host's table with both print entries
    // formatting into one buffer, far cheaper than the host's record of
    // every line (and kept only while inputs are being logged).
    std::memcpy(m_consoleTable, host.ConsoleTable(), sizeof m_consoleTable);
    m_consoleTable[hx::host::kConsolePrint] = reinterpret_cast<void*>(&ConsolePrint);
    m_consoleTable[hx::host::kConsolePrintAlt] = reinterpret_cast<void*>(&ConsolePrint);
    shared->ConnectConsole(m_consoleTable);
    shared->ConnectServerEngine(host.ServerTable());
    shared->ConnectClientEngine(host.ClientTable());
    m_server->Init();
    m_server->RegisterMessages();
    m_server->PrecacheSoundEvent();
    m_client->HUD_Init();
    hx::fs::UseFileSystem(&m_scripts);

    host.SetLocalPlayer(1);
    host.SetEntity(1, 0, 0, 0, 7);
    host.SetEntity(5, 300, 40, 0, 7);
    host.SetEntity(9, -2000, 500, 30, 8);
    ForgetHostLogs();
    Reset();
    m_stateTextAfterSetUp = StateAfterReset();
    StateBytes bytes(m_stateAfterSetUp);
    VisitState(bytes);
    if (const char* log = std::getenv("HX_FUZZ_ORDER_LOG")) {
        m_orderLog = std::fopen(log, "a");
        if (!m_orderLog) SetupFailed(std::string("cannot write ") + log);
    }
    std::atexit(AtExit);
}

// The input's hash names it in the order log, and nowhere else.
void SoundGame::BeginInput(const std::uint8_t* data, std::size_t size) {
    if (m_orderLog) m_inputHash = Fnv(kFnvStart, data, size);
    Host().SeedRandom(1);
}

void SoundGame::EndInput() {
    Host().Pump();
    const std::uint64_t output = m_orderLog ? OutputHash() : 0;
    Reset();
    StateBytes bytes(m_state);
    VisitState(bytes);
    if (m_state != m_stateAfterSetUp) {
        std::fprintf(stderr, "the reset left state behind:\n  after set-up: %s\n  now:          %s\n",
                     m_stateTextAfterSetUp.c_str(), StateAfterReset().c_str());
        __builtin_trap();
    }
    FreshStringTableWhenFull();
    if (m_orderLog) {
        std::fprintf(m_orderLog, "%016llx %016llx\n", static_cast<unsigned long long>(m_inputHash),
                     static_cast<unsigned long long>(output));
        std::fflush(m_orderLog);
    }
    // libFuzzer's own leak check runs after every input whose allocations
    // outnumber its frees, which a game that keeps its state between inputs
    // does often; the runner turns it off and this checks every few
    // thousand inputs instead (and LeakSanitizer checks again at exit).
    ++m_inputs;
#if defined(__has_feature) && __has_feature(address_sanitizer)
    constexpr std::uint64_t kInputsPerLeakCheck = 4096;
    if (m_inputs % kInputsPerLeakCheck == 0 && __lsan_do_recoverable_leak_check() != 0) __builtin_trap();
#endif
}

// The string table is process-wide and never forgets a name: every fuzzed
// name stays in it, and after some 60,000 inputs its 4 MiB were full, so
// every later input met "Out of keyvalue string space" and keys that could
// not be named, whatever it held. What a load gives does not depend on which
// names are interned, only on there being room; so the table is built afresh
// (no tree is alive between inputs, and the sound system keeps no symbol
// across loads) once it holds a MiB, more than any input's names need.
void SoundGame::FreshStringTableWhenFull() {
    constexpr std::size_t kFreshTableAfter = 1u << 20;
    if (hx::KeyValuesSystem().Strings().Used() <= kFreshTableAfter) return;
    if (hx::KeyValuesSystem().LiveNodes() != 0) __builtin_trap();  // a tree outlived its load
    hx::g_KeyValuesSystem.Destroy();
    hx::g_KeyValuesSystem.Construct();
}

// What the input made the library do, as the host saw it.
std::uint64_t SoundGame::OutputHash() {
    auto& host = Host();
    std::uint64_t hash = kFnvStart;
    // Paths in messages name the scratch directory, which each process names anew.
    std::string prints = m_prints;
    for (std::size_t at = prints.find(m_directory); at != std::string::npos; at = prints.find(m_directory, at))
        prints.replace(at, m_directory.size(), "GAME");
    hash = Fnv(hash, prints.data(), prints.size());
    for (const auto& message : host.SentMessages()) {
        hash = Fnv(hash, &message.id, sizeof message.id);
        hash = Fnv(hash, message.body.data(), message.body.size());
    }
    for (const auto& request : host.RandomRequests()) hash = Fnv(hash, &request.result, sizeof request.result);
    const std::size_t counts[] = {host.Playbacks().size(), m_clientObject->PlayingVoices().size()};
    hash = Fnv(hash, counts, sizeof counts);
    // What plays: each voice as a set (which slot holds it depends on the
    // pool's cursor, which nothing outside sees), then the music.
    std::vector<std::string> voices;
    const hx::VoicePool& pool = m_clientObject->Voices();
    for (int slot = 0; slot < pool.Size(); ++slot) {
        const hx::audio::SourceState source = hx::audio::ReadSource(pool.At(slot));
        if (source.status != hx::audio::PlayStatus::Playing) continue;
        const hx::audio::SampleBuffer* buffer = pool.At(slot).Buffer();
        std::ostringstream out;
        out << source.pitch << ' ' << source.gain << ' ' << source.position.x << ' ' << source.position.y
            << ' ' << source.position.z << ' ' << source.looping << ' ' << source.relative << ' '
            << source.rolloff << ' ' << source.referenceDistance << ' ' << (buffer ? buffer->SampleCount() : 0);
        voices.push_back(out.str());
    }
    std::sort(voices.begin(), voices.end());
    for (const std::string& voice : voices) hash = Fnv(hash, voice.data(), voice.size() + 1);
    for (int track = 0; track < hx::kMusicTracks; ++track) {
        const hx::MusicTrackState state = m_clientObject->MusicTrack(track);
        // A stopped player keeps its last volume, which every start sets anew.
        const bool playing = state.player && state.player->IsPlaying();
        const float music[] = {state.player ? static_cast<float>(state.player->Status()) : -1.0f,
                               playing ? state.player->Volume() : -1.0f, state.goalVolume,
                               static_cast<float>(state.fade)};
        hash = Fnv(hash, music, sizeof music);
    }
    return hash;
}

void SoundGame::Reset() {
    auto& host = Host();
    // A play by name ends a pending local-variant preference; its voice is
    // stopped below with the rest.
    if (m_clientObject->PrefersLocalVariant() && !m_clientObject->Definitions().empty())
        m_client->PlaySound(m_clientObject->Definitions().begin()->second->name.c_str(), 0, 0, 0, 0, false);
    // Music fades out over one long frame and stops on the next.
    m_client->StopMusic();
    for (int frame = 0; frame < 2; ++frame) {
        host.AdvanceTime(1000.0f);
        m_client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
    // Every voice, attached or not; the next frame drops the attached entries.
    hx::VoicePool& pool = m_clientObject->Voices();
    for (int slot = 0; slot < pool.Size(); ++slot)
        if (pool.At(slot).Status() != hx::audio::PlayStatus::Stopped) pool.At(slot).Stop();
    host.AdvanceTime(1000.0f);
    m_client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);

    for (int entity = 0; entity < kEntityIndices; ++entity) host.RemoveEntity(entity);
    host.SetLocalPlayer(1);
    host.SetEntity(1, 0, 0, 0, 7);
    host.SetEntity(5, 300, 40, 0, 7);
    host.SetEntity(9, -2000, 500, 30, 8);
    host.SetConVar("volume", 0.8f);
    host.SetConVar("suitvolume", 0.6f);
    // Back to time 0 with a frame there, so the music players' clocks start
    // where set-up left them.
    host.SetTime(0.0f);
    m_client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    ForgetHostLogs();
}

// Everything a later input could see of what an earlier one did.
template <class Out>
void SoundGame::VisitState(Out& out) {
    out.Field("entries playing", static_cast<double>(m_clientObject->PlayingVoices().size()));
    const hx::VoicePool& pool = m_clientObject->Voices();
    for (int slot = 0; slot < pool.Size(); ++slot)
        if (pool.At(slot).Status() != hx::audio::PlayStatus::Stopped) out.Field("| voice not stopped", slot);
    for (int track = 0; track < hx::kMusicTracks; ++track) {
        const hx::MusicTrackState state = m_clientObject->MusicTrack(track);
        out.Field("| track", track);
        out.Field("status", state.player ? static_cast<int>(state.player->Status()) : -1);
        out.Field("fade", state.fade);
        out.Field("goal", state.goalVolume);
        out.Field("clock", state.lastUpdate);
    }
    const float* listener = m_clientObject->ListenerOrigin();
    out.Field("| local variant", m_clientObject->PrefersLocalVariant());
    out.Field("listener x", listener[0]);
    out.Field("y", listener[1]);
    out.Field("z", listener[2]);
    out.Field("local entity", m_clientObject->LocalEntity());
    out.Field("| time", Host().Time());
    for (int entity = 0; entity < kEntityIndices; ++entity)
        if (const void* record = Host().EntityRecord(entity))
            out.Record("entity", entity, record, hx::host::kEntityRecordSize);
}

std::string SoundGame::StateAfterReset() {
    StateText text;
    VisitState(text);
    return text.Text();
}

void SoundGame::ForgetHostLogs() {
    auto& host = Host();
    host.Pump();  // what the server sent reaches the client, then is forgotten
    host.ClearPrints();
    m_prints.clear();
    host.ClearSent();
    host.ClearRandomRequests();
}

void SoundGame::PlayEverything() {
    static const int kEntities[] = {0, 5, 1, 300, -4, 9};
    int n = 0;
    for (const auto& [index, definition] : m_clientObject->Definitions()) {
        if (++n > 600) break;
        const float x = static_cast<float>((n % 7) * 250 - 700);
        const float y = static_cast<float>((n % 5) * 90 - 200);
        const float z = static_cast<float>(n % 3);
        const int entity = kEntities[n % 6];
        const char* name = definition->name.c_str();
        m_client->PlaySoundByIndex(index, x, y, z, entity, false);
        m_server->PlaySoundByIndex(index, x, y, z, entity, n % 2 == 0);
        m_client->PlaySound(name, x, y, z, entity, false);
        m_server->PlaySound(name, x, y, z, entity, false);
        m_client->PlaySoundWithOverrides(name, x, y, z, 1.5f, n % 4 - 1, entity);
        if (n % 3 == 0) m_client->UseLocalVariant();
        if (n % 4 == 0) {
            m_client->StopSound(name, entity);
            m_server->StopSoundByIndex(index, entity);
        }
    }
    m_client->PlaySoundByIndex(SOUND_INDEX_INVALID, 0, 0, 0, 0, false);
    m_client->PlaySoundByIndex(0xFFFFFFFFu, 0, 0, 0, 5, false);
    Host().Pump();  // the server's events and stops, through the client's hooks
    for (int frame = 0; frame < 3; ++frame) {
        Host().AdvanceTime(0.4f);
        Host().SetEntityOrigin(5, 300.0f - frame * 100.0f, 40, 0);
        m_client->Update(0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    }
}

}  // namespace hxfuzz
