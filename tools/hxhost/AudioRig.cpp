#include "AudioDriverChoice.h"
#include "AudioRig.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Loopback.h"
#include "PathText.h"
#include "System.h"
#include "WavFile.h"
#include "WavWriter.h"
#include "audio/Device.h"

namespace hxhost {
namespace {

using Clock = std::chrono::steady_clock;

// The way out when rendering fails, where there is one (Windows refuses --realtime).
constexpr const char* kUseRealtime = kUnloadTearsDown ? "; use --realtime" : "";

// How long a frame waits at most for the audio library's streaming thread:
// far beyond what it takes on a loaded machine (milliseconds), and only
// reached when a stream will not come (music that did not open).
constexpr auto kLongestStreamWait = std::chrono::seconds(1);

// The mix is the same on every path: stereo at the rig's rate, no HRTF, no limiter.
std::string MixSettings() {
    return "channels = stereo\nfrequency = " + std::to_string(AudioRig::kSampleRate) +
           "\nhrtf = false\noutput-limiter = false\n";
}

// The WAV path reaches the wave writer through OpenAL's configuration file,
// whose reader ends a value at a "#" (a comment) or a line end and trims
// blanks: such a path would name another file, so it is refused.
bool SafeForConfig(const std::string& path) {
    for (unsigned char c : path)
        if (c < 32 || c == 127 || c == '#') return false;
    return !path.empty() && path.back() != ' ';
}

// Waits until each frame's time has come.
class Pacer {
public:
    void Start() { m_start = Clock::now(); }
    double Wait(int frame, int framesPerSecond) {
        const auto due = m_start + std::chrono::microseconds(static_cast<long long>((frame + 1) * 1e6 / framesPerSecond));
        const auto now = Clock::now();
        if (now < due) {
            std::this_thread::sleep_until(due);
            return 0;
        }
        return std::chrono::duration<double>(now - due).count();
    }

private:
    Clock::time_point m_start = Clock::now();
};

class RealtimeRig final : public AudioRig {
public:
    RealtimeRig(std::unique_ptr<OpenAlConfig> config, std::string wavPath)
        : m_config(std::move(config)), m_wavPath(std::move(wavPath)) {}
    const char* Name() const override { return "real time (OpenAL's wave writer)"; }
    void SceneStarts() override {
        m_offset = hxtool::WavSecondsWritten(m_wavPath);
        m_pacer.Start();
    }
    std::string EndFrame(int frame, int framesPerSecond, const std::vector<hx::audio::ProbedSource>&) override {
        if (loopback::OutputDisconnected()) {
            m_stopped = true;
            return "cannot write " + m_wavPath + ": OpenAL's wave writer stopped";
        }
        m_worstLag = std::max(m_worstLag, m_pacer.Wait(frame, framesPerSecond));
        return "";
    }
    std::string Finish() override {
        m_config.reset();
        // The writer's header may claim what never reached the file.
        if (m_stopped) {
            const std::string kept = hxtool::KeepWhatWasWritten(m_wavPath);
            std::error_code ec;
            if (std::filesystem::exists(m_wavPath, ec)) hxtool::PlainFloatFormat(m_wavPath);
            return kept;
        }
        return hxtool::PlainFloatFormat(m_wavPath);
    }
    double SceneOffset() const override { return m_offset; }

private:
    std::unique_ptr<OpenAlConfig> m_config;
    std::string m_wavPath;
    bool m_stopped = false;
    double m_offset = -1;
    Pacer m_pacer;
};

class LiveRig final : public AudioRig {
public:
    const char* Name() const override { return "real time (sound card)"; }
    void SceneStarts() override { m_pacer.Start(); }
    std::string EndFrame(int frame, int framesPerSecond, const std::vector<hx::audio::ProbedSource>&) override {
        m_worstLag = std::max(m_worstLag, m_pacer.Wait(frame, framesPerSecond));
        return "";
    }

private:
    Pacer m_pacer;
};

class RenderedRig final : public AudioRig {
public:
    RenderedRig(std::unique_ptr<OpenAlConfig> config, std::string wavPath)
        : m_config(std::move(config)), m_wavPath(std::move(wavPath)) {
        m_paced = false;
    }
    const char* Name() const override { return "rendered (OpenAL's loopback device)"; }
    std::string Open() { return m_writer.Open(m_wavPath, 2, kSampleRate); }
    std::string LibraryLoaded() override {
        if (loopback::Attach(kLibraryFile)) return "";
        return std::string("the audio of ") + kLibraryFile + " cannot be routed to the loopback device" + kUseRealtime;
    }
    std::string EndFrame(int frame, int framesPerSecond, const std::vector<hx::audio::ProbedSource>& sources) override {
        // Whole frames of samples up to the end of this frame.
        const auto end = static_cast<std::size_t>(static_cast<long long>(frame + 1) * kSampleRate / framesPerSecond);
        const std::size_t count = end - m_framesRendered;
        KeepStreamsFed(sources);
        m_block.resize(2 * count);
        loopback::Render(m_block.data(), count);
        m_framesRendered = end;
        return m_writer.Append(m_block.data(), count);
    }
    std::string Finish() override {
        m_config.reset();
        return m_writer.Close();
    }

private:
    // The audio library refills a music stream on its own thread, a buffer
    // (a second of music) at a time, after the buffer has played. Rendering
    // many times faster than real time, the mix could reach the end of what
    // is queued before that thread runs: when a playing stream is down to its
    // last buffer and the thread has not yet taken back the ones played, wait
    // for its pass (at the end of a stream the pass queues nothing more).
    void KeepStreamsFed(const std::vector<hx::audio::ProbedSource>& sources) {
        m_streams.clear();
        for (const hx::audio::ProbedSource& s : sources)
            if (s.state.streaming) m_streams.push_back(s.id);
        if (!loopback::StreamAwaitsRefill(m_streams)) return;
        const auto begin = Clock::now(), deadline = begin + kLongestStreamWait;
        do {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (loopback::StreamAwaitsRefill(m_streams) && Clock::now() < deadline);
        ++m_streamWaits;
        m_streamWaitSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }

    std::unique_ptr<OpenAlConfig> m_config;
    std::string m_wavPath;
    hxtool::WavWriter m_writer;
    std::vector<float> m_block;
    std::size_t m_framesRendered = 0;
    std::vector<unsigned> m_streams;
};

}  // namespace

std::unique_ptr<OpenAlConfig> OpenAlConfig::Create(const std::string& text, std::string& error) {
    std::string name = TextOf(PathOf(TemporaryFolder()) / "hxhost-alsoft-XXXXXX");
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot make a temporary OpenAL configuration";
        return nullptr;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::unique_ptr<OpenAlConfig> config(new OpenAlConfig(name));
    if (!written) {
        error = "cannot write " + name;
        return nullptr;
    }
    SetEnvironment("ALSOFT_CONF", name.c_str());
    hxtool::LeaveAudioDriverToConfiguration();
    return config;
}

OpenAlConfig::~OpenAlConfig() { unlink(m_path.c_str()); }

bool AudioRig::AwaitMusicStart(const std::vector<hx::audio::ProbedSource>& before) {
    // A stream starts when the library's thread has queued its first buffers;
    // a music request that fails starts none, so the wait is short.
    const auto begin = Clock::now(), deadline = begin + kLongestStreamWait;
    auto counted = [&](bool started) {
        if (!m_paced) {
            ++m_streamWaits;
            m_streamWaitSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        }
        return started;
    };
    for (;;) {
        auto playingStream = [](const hx::audio::SourceState& s) {
            return s.streaming && s.status == hx::audio::PlayStatus::Playing;
        };
        for (const hx::audio::ProbedSource& now : hx::audio::ProbeSources()) {
            if (!playingStream(now.state)) continue;
            bool wasPlaying = false;
            for (const hx::audio::ProbedSource& b : before)
                if (b.id == now.id && playingStream(b.state) && b.state.sampleOffset <= now.state.sampleOffset)
                    wasPlaying = true;
            if (!wasPlaying) return counted(true);
        }
        if (Clock::now() > deadline) return counted(false);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

std::unique_ptr<AudioRig> AudioRig::Create(AudioPath path, const std::string& wavPath, std::string& error) {
    if (path == AudioPath::Live) {
        // Without a sound card every voice of the library would fail one by
        // one: say so once instead.
        if (!hx::audio::CanOpenOutputDevice()) {
            error = "OpenAL cannot open a sound card; leave out --live to write a WAV file";
            return nullptr;
        }
        return std::make_unique<LiveRig>();
    }
    if (path == AudioPath::Realtime) {
        if (!SafeForConfig(wavPath)) {
            error = "the WAV path may not hold \"#\", control characters or a trailing blank: " + wavPath;
            return nullptr;
        }
        auto config = OpenAlConfig::Create(
            std::string("[general]\ndrivers = wave\n") + MixSettings() + "[wave]\nfile = " + wavPath + "\n", error);
        if (!config) return nullptr;
        return std::make_unique<RealtimeRig>(std::move(config), wavPath);
    }
    // No driver is opened: the null one keeps OpenAL from looking for a card.
    auto config = OpenAlConfig::Create(std::string("[general]\ndrivers = null\n") + MixSettings(), error);
    if (!config) return nullptr;
    if (!loopback::Enable(kSampleRate)) {
        error = std::string("OpenAL has no loopback device (ALC_SOFT_loopback)") + kUseRealtime;
        return nullptr;
    }
    auto rig = std::make_unique<RenderedRig>(std::move(config), wavPath);
    if (error = rig->Open(); !error.empty()) return nullptr;
    return rig;
}

}  // namespace hxhost
