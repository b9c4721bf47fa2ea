// The game the sound fuzzers play: the library linked in whole (module entry
// included, so its static objects are built at start exactly as at load),
// the host simulator's tables connected on both sides, the host's file system
// module serving a scratch game directory that holds real clips and music,
// broken files and a directory where a clip is expected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HostSimulator.h"
#include "ISoundSystem.h"
#include "sound/client/SoundSystemClient.h"

namespace hxfuzz {

class SoundGame {
public:
    // Builds the game directory and connects everything; aborts on failure
    // (a fuzzer that cannot set up must not report clean runs).
    static SoundGame& Get();

    const std::string& Directory() const { return directory_; }
    std::string Write(const std::string& relative, const void* data, std::size_t size) const;
    std::string Write(const std::string& relative, const std::string& text) const {
        return Write(relative, text.data(), text.size());
    }

    hxsim::HostSimulator& Host() { return hxsim::HostSimulator::Get(); }
    ISoundSystem* Server() const { return server_; }
    ISoundSystem* Client() const { return client_; }
    hx::CSoundSystemClient* ClientObject() const { return clientObject_; }

    // Forgets what the host recorded (prints, sent messages, random requests),
    // so a long run does not grow the host's logs.
    void ForgetHostLogs();

    // Plays every definition the client holds, on both sides, by index and
    // by name, at a spread of positions and entities; then runs frames.
    void PlayEverything();

private:
    SoundGame();
    void MakeFiles();

    std::string directory_;
    ISoundSystem* server_ = nullptr;
    ISoundSystem* client_ = nullptr;
    hx::CSoundSystemClient* clientObject_ = nullptr;
};

// Reads fields from the fuzzer's bytes; past the end every read gives 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return position_ >= size_; }
    std::size_t Left() const { return Empty() ? 0 : size_ - position_; }
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    float Float();  // any bit pattern: NaN and infinities included
    // A slice of at most n bytes.
    const std::uint8_t* Take(std::size_t n, std::size_t* taken);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace hxfuzz
