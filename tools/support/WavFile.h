// Reading WAV files (integer PCM and 32-bit float, plain or extensible), for
// hxhost and the tests alike. A file whose RIFF and data sizes were never
// filled in (0xFFFFFFFF, as a writer leaves them while it still runs) is read
// as far as its whole frames go.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace hxtool {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    bool sizesFilledIn = true;   // false when the header still holds 0xFFFFFFFF
    std::vector<float> samples;  // interleaved, -1..1

    std::size_t Frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0.0; }
    float Sample(std::size_t frame, int channel) const {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
    // Root mean square and peak of one channel between two times (seconds).
    double Rms(int channel, double from, double to) const;
    double Peak(int channel, double from, double to) const;
    // Root mean square of one channel over frames [begin, end).
    double RmsOfFrames(int channel, std::size_t begin, std::size_t end) const;
    // Stretches of sound: frames where some channel's peak within a window of
    // the given length exceeds threshold, joined across gaps shorter than
    // minGap frames. Each is [begin, end).
    std::vector<std::pair<std::size_t, std::size_t>> Regions(float threshold, std::size_t window,
                                                             std::size_t minGap) const;
};

// Empty on success, otherwise what went wrong.
std::string ReadWav(const std::string& path, WavData& wav);

// Seconds of audio a writer has put into the file so far (from the file's
// size and its header), or -1 when the header is not there yet.
double WavSecondsWritten(const std::string& path);

}  // namespace hxtool
