// The client sound system as a game's client module sees it: the real
// hx_shared.so loaded through the host simulator, with OpenAL Soft under it.
// Definitions are handed to the client object directly, so the voice pool can
// be driven without sound scripts; clips are made in memory or as files by
// the tone maker.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameSession.h"
#include "HostSimulator.h"
#include "audio/ReadBack.h"
#include "sound/client/SoundSystemClient.h"

namespace clienttest {

// A sine tone as a clip; channels 1 or 2.
std::unique_ptr<hx::SoundClip> Tone(const std::string& name, unsigned channels, float seconds,
                                    unsigned rate = 22050, float frequency = 440.0f,
                                    float amplitude = 0.5f);

// The module these tests load: the one built on the same audio library as
// this program (tests/CMakeLists.txt, hx_client_side).
inline std::string ClientModulePath() { return HX_CLIENT_MODULE_PATH; }

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new definition with the given name stored under index; the caller
    // fills its fields and clips before playing it.
    hx::SoundDefinition& Define(SoundIndex index, const std::string& name);
    // A definition with one near mono clip of the given length.
    hx::SoundDefinition& DefineMono(SoundIndex index, const std::string& name, float seconds = 2.0f);

    hx::audio::Voice& VoiceAt(int slot) const { return impl->Voices().At(slot); }
    int PlayingVoiceCount() const;
    // The slots of the voices now playing, in slot order.
    std::vector<int> PlayingSlots() const;
    // What OpenAL holds for the voice in slot.
    hx::audio::SourceState Source(int slot) const { return hx::audio::ReadSource(VoiceAt(slot)); }
    std::vector<float> SourcePosition(int slot) const;
    // A tone file under the game directory (its directories created); the
    // format follows the extension.
    bool MakeAudio(const std::string& relative, float seconds = 3.0f, int channels = 1,
                   int frequency = 300) const;
    // Path of a file under the scratch game directory.
    std::string GamePath(const std::string& relative) const { return gameDir + "/" + relative; }

    hxsim::HostSimulator& host = hxsim::HostSimulator::Get();
    hxsim::GameSession session;
    hxsim::GameModule& module = session.Module();
    ISoundSystem* client = nullptr;
    hx::CSoundSystemClient* impl = nullptr;
    std::string gameDir;
};

}  // namespace clienttest
