// Where hxhost play's audio goes, and at what pace:
//   rendered  OpenAL's loopback device, mixed block by block as fast as the
//             frames come and written to the WAV by hxhost (the default);
//   realtime  OpenAL's wave writer, which records as the clock runs, so the
//             frames are paced to real time (--realtime);
//   live      the sound card, paced to real time (--live).
// OpenAL reads its configuration when it starts, which is when the library
// makes its first audio object: a rig is made before the library is loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/ReadBack.h"

namespace hxhost {

enum class AudioPath { Rendered, Realtime, Live };

// OpenAL's configuration for this process: a temporary file named by
// ALSOFT_CONF, removed when the object goes.
class OpenAlConfig {
public:
    static std::unique_ptr<OpenAlConfig> Create(const std::string& text, std::string& error);
    ~OpenAlConfig();
    OpenAlConfig(const OpenAlConfig&) = delete;
    OpenAlConfig& operator=(const OpenAlConfig&) = delete;

private:
    explicit OpenAlConfig(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

class AudioRig {
public:
    static constexpr int kSampleRate = 44100;

    // Null with the reason in error.
    static std::unique_ptr<AudioRig> Create(AudioPath path, const std::string& wavPath, std::string& error);
    virtual ~AudioRig() = default;

    virtual const char* Name() const = 0;
    // Once the library is loaded, before it makes its first audio object.
    // Empty on success, otherwise why its audio cannot come here.
    virtual std::string LibraryLoaded() { return ""; }
    // Just before the scene's first frame.
    virtual void SceneStarts() {}
    // After the frame's steps: a music stream starts on the audio library's
    // thread; wait (a little) for it so the render does not run ahead of it.
    // False when no stream started.
    bool AwaitMusicStart(const std::vector<hx::audio::ProbedSource>& before);
    // At the end of frame number frame (0 first), with the frame rate given
    // and the sources as they stand: renders that frame's samples or waits
    // for its time. Empty on success, otherwise the write failure that ends
    // the run.
    virtual std::string EndFrame(int frame, int framesPerSecond,
                                 const std::vector<hx::audio::ProbedSource>& sources) = 0;
    // After the library has gone (so the device is closed). Empty on success;
    // after a write failure, what became of the WAV ("; ...", to append).
    virtual std::string Finish() { return ""; }

    // Seconds of audio in the WAV before the first frame (-1: not known).
    virtual double SceneOffset() const { return 0; }
    double WorstLag() const { return m_worstLag; }
    // Rendering only: how often and how long the frames waited for the audio
    // library's streaming thread (a new stream to start, a stream to refill).
    int StreamWaits() const { return m_streamWaits; }
    double StreamWaitSeconds() const { return m_streamWaitSeconds; }

protected:
    double m_worstLag = 0;
    int m_streamWaits = 0;
    double m_streamWaitSeconds = 0;
    bool m_paced = true;  // whether waiting for a stream costs real time anyway
};

}  // namespace hxhost
