/*
 * Turns the state of the audio sources into counts, draws progress on stderr while a scene runs
 * and prints the closing report on stdout. VoiceWatch::Frame compares each source with what it saw
 * of it before, so it needs the frames in the order they were played. PrintSummary computes little
 * of its own: it reads the counts through the summary's pointer to the watch and lays out the rest
 * as it was gathered.
 */
#include "PlayReport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hxhost {

// m_seen is keyed by source id, and an id met for the first time starts as not playing at offset
// 0. A source left out of a frame keeps its last entry. For example, a non-looping voice seen
// playing at offset 4000 and then at 1200 counts as a second start.
void VoiceWatch::Frame(double t, const std::vector<hx::audio::ProbedSource>& sources) {
    int playing = 0, music = 0;
    for (const hx::audio::ProbedSource& source : sources) {
        const hx::audio::SourceState& s = source.state;
        const bool isPlaying = s.status == hx::audio::PlayStatus::Playing;
        Seen& before = m_seen[source.id];
        // Streaming sources count towards the music peak only, not towards the sounds started or
        // the voice peak.
        if (s.streaming) {
            if (isPlaying) ++music;
        } else if (isPlaying) {
            ++playing;
            // A voice is started anew either from a halt or, when it was
            // retaken between two frames, from a lower play position.
            if (!before.playing || (!s.looping && s.sampleOffset < before.offset)) ++m_started;
        }
        // Stored for streaming sources too, so an id that changes its use is compared with its
        // latest state.
        before.playing = isPlaying;
        before.offset = s.sampleOffset;
    }
    m_current = playing;
    // Strictly greater, so m_peakAt keeps the first time the peak was reached.
    if (playing > m_peak) {
        m_peak = playing;
        m_peakAt = t;
    }
    m_peakMusic = std::max(m_peakMusic, music);
}

bool Progress::StderrIsTerminal() { return isatty(2) != 0; }

void Progress::Show(int frame, double t, int voices, bool force) {
    if (m_quiet) return;
    // Frames count from 0, so the last one, m_frames - 1, gives exactly 1. Frame 50 of 101 gives
    // 0.5. A scene of one frame counts as done, which also avoids dividing by zero.
    const double fraction = m_frames > 1 ? std::min(1.0, static_cast<double>(frame) / (m_frames - 1)) : 1.0;
    if (m_tty) {
        auto now = std::chrono::steady_clock::now();
        if (!force && now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        const int width = 30, filled = static_cast<int>(fraction * width);
        // The carriage return redraws the same line. At 0.5 the precision prints 15 of the 30
        // marks and the padded empty string fills the other 15 columns.
        std::fprintf(stderr, "\r  [%.*s%*s] %6.2f / %.2f s  frame %d of %d  voices %3d ", filled,
                     "##############################", width - filled, "", t, m_total, frame + 1, m_frames, voices);
        if (force) std::fputc('\n', stderr);
    } else {
        // Off a terminal, a line appears only when the tenth changes: 0.37 gives 3, shown as 30%.
        // m_lastTenth starts at -1, so 0% is printed too.
        const int tenth = static_cast<int>(fraction * 10);
        if (tenth == m_lastTenth && !force) return;
        m_lastTenth = tenth;
        std::fprintf(stderr, "  %3d%%  %6.2f / %.2f s scene time, frame %d of %d, voices %d\n", tenth * 10, t,
                     m_total, frame + 1, m_frames, voices);
    }
    std::fflush(stderr);
}

const char* const kGlewNoDisplayPrint = "glewInit() err = 4\n";

std::string Db(double level) {
    char text[32];
    // Keeps zero away from the logarithm. A level of 1 gives 0.0 dBFS and 0.5 gives -6.0 dBFS.
    if (level <= 1e-9) return "silent";
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
    return text;
}

// The caller must set s.voices, which is dereferenced at once, and a non-zero framesPerSecond,
// which divides the frame count below.
void PrintSummary(const PlaySummary& s) {
    const VoiceWatch& v = *s.voices;
    std::printf("\nhxhost play: %s\n", s.title.c_str());
    std::printf("  game                %s\n", s.game.c_str());
    std::printf("  scene               %s (%.2f s, %d frames at %d per second)\n", s.scenePath.c_str(), s.duration,
                s.framesInScene, s.framesPerSecond);
    if (!s.stopped.empty())
        std::printf("  stopped             %s after %d of %d frames\n", s.stopped.c_str(), s.framesPlayed,
                    s.framesInScene);
    std::printf("  sounds started      %d (%d play requests, %d stop requests)\n", v.Started(), s.playRequests,
                s.stopRequests);
    std::printf("  peak voices         %d at %.2f s (music streams at once: %d)\n", v.Peak(), v.PeakAt(), v.PeakMusic());
    std::printf("  events sent         %zu\n", s.events);
    std::printf("  messages sent       %zu, %llu bytes", s.messages, s.bytes);
    bool first = true;
    for (const auto& [name, count] : s.messagesByName) {
        std::printf("%s %s %d", first ? ":" : ",", name.c_str(), count);
        first = false;
    }
    std::printf("\n");
    if (s.tracks.empty()) std::printf("  music tracks used   none\n");
    for (std::size_t i = 0; i < s.tracks.size(); ++i)
        std::printf("  %-20s%s\n", i == 0 ? "music tracks used" : "", s.tracks[i].c_str());
    std::printf("  timing              %s, %.2f s of scene in %.2f s\n", s.audioPath.c_str(),
                static_cast<double>(s.framesPlayed) / s.framesPerSecond, s.wallSeconds);
    if (s.streamWaits > 0)
        std::printf("                      waited %d times, %.3f s in all, for the music streams\n", s.streamWaits,
                    s.streamWaitSeconds);
    if (s.worstLag > 0.2) std::printf("                      fell behind real time by up to %.2f s\n", s.worstLag);
    for (const std::string& line : s.audio) std::printf("  %s\n", line.c_str());
    std::printf("  picture             %s\n", s.picture.c_str());
    if (s.problems.empty()) {
        std::printf("  problems            none\n");
    } else {
        std::printf("  problems            %zu\n", s.problems.size());
        for (const std::string& p : s.problems) std::printf("    %s\n", p.c_str());
    }
    if (!s.warnings.empty()) {
        std::printf("  warnings            %zu\n", s.warnings.size());
        for (const std::string& w : s.warnings) std::printf("    %s\n", w.c_str());
    }
    // Each print on a line of its own (a print need not end its line), its
    // own lines split, empty lines left out. The prints stay as they came.
    std::printf("\nhost console log:\n");
    bool glewWithoutDisplay = false;
    for (const std::string& print : s.consolePrints) {
        // The whole print must match, its newline included.
        if (print == kGlewNoDisplayPrint) glewWithoutDisplay = true;
        // For "a\n\nb" the passes start at 0, 2 and 3: the first prints a, the second finds an
        // empty line and the third prints b.
        for (std::size_t p = 0; p < print.size();) {
            std::size_t end = print.find('\n', p);
            if (end == std::string::npos) end = print.size();
            if (end > p) std::printf("  %s\n", print.substr(p, end - p).c_str());
            p = end + 1;
        }
    }
    if (glewWithoutDisplay)
        std::printf("  (hxhost: glewInit() err = 4 is GLEW finding no X display, as with the offscreen context "
                    "hxhost draws in; the overlay needs nothing GLEW loads and draws all the same)\n");
}

}  // namespace hxhost
