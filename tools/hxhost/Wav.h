// Reading WAV files (integer PCM and 32-bit float, plain or extensible) and
// drawing a picture of them. A file whose RIFF and data sizes were never
// filled in (0xFFFFFFFF, as a writer leaves them while it still runs) is read
// as far as its bytes go.
#pragma once

#include <string>
#include <vector>

#include "Image.h"

namespace hxhost {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    bool sizesFilledIn = true;  // false when the header still holds 0xFFFFFFFF
    std::vector<float> samples;  // interleaved, -1..1

    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0.0; }
    // Root mean square of one channel between two times (seconds).
    double Rms(int channel, double from, double to) const;
    double Peak(int channel, double from, double to) const;
};

// Empty on success, otherwise what went wrong.
std::string ReadWav(const std::string& path, WavData& wav);

// A waveform of every channel, one lane each, heights in decibels from -36
// dBFS, with a tick per second and a vertical line at each marker time.
Image DrawWaveform(const WavData& wav, int width, int laneHeight, const std::vector<double>& markers);

}  // namespace hxhost

namespace hxhost {
// Seconds of audio a writer has put into the file so far (from the file's
// size and its header), or -1 when the header is not there yet.
double WavSecondsWritten(const std::string& path);
}  // namespace hxhost
