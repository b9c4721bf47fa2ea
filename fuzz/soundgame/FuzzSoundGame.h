// The game the sound fuzzers play: the library linked in whole (module entry
// included, so its static objects are built at start exactly as at load),
// the host simulator's tables connected on both sides, scripts served from
// memory, and a scratch game directory on disk that holds real clips and
// music, broken files and a directory where a clip is expected. Everything
// is set up once; each input starts from the state set-up left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "HostSimulator.h"
#include "hostlink/HostTables.h"
#include "support/FuzzBytes.h"
#include "support/MemoryFileSystem.h"
#include "ISoundSystem.h"
#include "sound/client/SoundSystemClient.h"

namespace hxfuzz {

class SoundGame {
public:
    // Builds the game directory and connects everything; aborts on failure
    // (a fuzzer that cannot set up must not report clean runs).
    static SoundGame& Get();

    const std::string& Directory() const { return m_directory; }
    // A file in the game directory on disk (clips and music).
    std::string Write(const std::string& relative, const void* data, std::size_t size) const;
    // A script: the library reads scripts through the host's file system,
    // which here serves them from memory.
    void SetScript(const std::string& relative, std::string text) { m_scripts.Set(relative, std::move(text)); }

    hxsim::HostSimulator& Host() { return hxsim::HostSimulator::Get(); }
    ISoundSystem* Server() const { return m_server; }
    ISoundSystem* Client() const { return m_client; }
    hx::CSoundSystemClient* ClientObject() const { return m_clientObject; }

    // Forgets what the host recorded (prints, sent messages, random requests),
    // so a long run does not grow the host's logs.
    void ForgetHostLogs();

    // Around every input. BeginInput gives the input the state set-up left:
    // time 0, the host's random sequence from its seed. EndInput undoes what
    // an input can change (music, every voice, attached entries, the local
    // variant preference, entities, console variables, the listener, the
    // host's logs) and traps when the state it leaves differs from the state
    // set-up left. With HX_FUZZ_ORDER_LOG set it appends a line per input:
    // a hash of the input and one of what the input made the library do, so
    // runs of one corpus in different orders can be compared.
    void BeginInput(const std::uint8_t* data, std::size_t size);
    void EndInput();
    bool LoggingInputs() const { return m_orderLog != nullptr; }
    void AddPrint(const char* line) { m_prints += line; }

    // Plays every definition the client holds, on both sides, by index and
    // by name, at a spread of positions and entities; then runs frames.
    void PlayEverything();

private:
    SoundGame();
    void MakeFiles();
    void Reset();
    void FreshStringTableWhenFull();
    template <class Out>
    void VisitState(Out& out);
    std::string StateAfterReset();
    std::uint64_t OutputHash();

    std::string m_directory;
    MemoryFileSystem m_scripts;
    void* m_consoleTable[hx::host::kConsoleEntries] = {};
    std::string m_prints;  // while logging: what the library printed during the input
    ISoundSystem* m_server = nullptr;
    ISoundSystem* m_client = nullptr;
    hx::CSoundSystemClient* m_clientObject = nullptr;
    std::vector<unsigned char> m_stateAfterSetUp;  // compared on every input
    std::vector<unsigned char> m_state;
    std::string m_stateTextAfterSetUp;  // for the report of a difference
    std::uint64_t m_inputHash = 0;
    std::uint64_t m_inputs = 0;
    std::FILE* m_orderLog = nullptr;
};


}  // namespace hxfuzz
