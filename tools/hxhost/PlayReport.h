// What hxhost play tells its user: progress while it runs, and the summary
// of what the library did.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "audio/ReadBack.h"

namespace hxhost {

// Counts the library's voices as OpenAL plays them.
class VoiceWatch {
public:
    void Frame(double t, const std::vector<hx::audio::ProbedSource>& sources);

    int Started() const { return m_started; }
    int Current() const { return m_current; }
    int Peak() const { return m_peak; }
    double PeakAt() const { return m_peakAt; }
    int PeakMusic() const { return m_peakMusic; }

private:
    int m_started = 0;
    int m_current = 0;
    int m_peak = 0;
    double m_peakAt = 0;
    int m_peakMusic = 0;
    struct Seen {
        bool playing = false;
        int offset = 0;
    };
    std::map<unsigned, Seen> m_seen;
};

class Progress {
public:
    Progress(bool quiet, double total, int frames) : m_quiet(quiet), m_total(total), m_frames(frames) {}
    void Show(int frame, double t, int voices, bool force = false);

private:
    bool m_quiet;
    double m_total;
    int m_frames;
    bool m_tty = StderrIsTerminal();
    int m_lastTenth = -1;
    std::chrono::steady_clock::time_point m_last{};
    static bool StderrIsTerminal();
};

struct PlaySummary {
    std::string title, game, scenePath;
    double duration = 0;
    int framesPlayed = 0, framesInScene = 0, framesPerSecond = 0;
    int playRequests = 0, stopRequests = 0;
    const VoiceWatch* voices = nullptr;
    std::size_t events = 0, messages = 0;
    unsigned long long bytes = 0;
    std::map<std::string, int> messagesByName;
    std::vector<std::string> tracks;
    std::string audioPath;          // "rendered", "real time", "sound card"
    std::vector<std::string> audio;  // lines about the WAV and its pictures
    double worstLag = 0;
    int streamWaits = 0;
    double streamWaitSeconds = 0;
    double wallSeconds = 0;
    std::string picture;  // where it went, or why not
    std::string stopped;  // why the run ended early ("" when it ran to the end)
    std::vector<std::string> problems;
    std::vector<std::string> warnings;  // what the library reads otherwise than the scene says
    std::string consoleLog;                  // the prints as the host received them
    std::vector<std::string> consolePrints;  // the same, one print each
};

void PrintSummary(const PlaySummary& s);

std::string Db(double level);

}  // namespace hxhost
