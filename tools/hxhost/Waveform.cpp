/*
 * Draws a WAV file's channels as stacked lanes, painting each from back to front: background,
 * second ticks, markers, centre line, then a dim peak range with a brighter RMS band over it.
 * Times map to columns by their share of the file's duration.
 */
#include "Waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hxhost {

Image DrawWaveform(const hxtool::WavData& wav, int width, int laneHeight, const std::vector<double>& markers) {
    // A file without channels still gets one lane, with no waveform in it.
    const int lanes = std::max(1, wav.channels);
    const int gap = 6;
    Image image(width, lanes * laneHeight + (lanes - 1) * gap, 0xFF1A1410u);
    // The floor avoids dividing by zero for an empty file.
    const double seconds = std::max(wav.Seconds(), 1e-9);
    static const std::uint8_t laneColors[2][3] = {{80, 170, 255}, {255, 150, 70}};
    for (int lane = 0; lane < lanes; ++lane) {
        const int top = lane * (laneHeight + gap);
        const int mid = top + laneHeight / 2;
        const std::uint8_t* c = laneColors[lane % 2];
        image.FillRect(0, top, width, top + laneHeight, 16, 20, 28);
        for (int s = 1; s < seconds; ++s) {  // a tick per second
            int x = static_cast<int>(s / seconds * width);
            for (int y = top; y < top + laneHeight; y += 3) image.Set(x, y, 60, 60, 70);
        }
        for (double m : markers) {
            int x = static_cast<int>(m / seconds * width);
            image.FillRect(x, top, x + 1, top + laneHeight, 110, 110, 60);
        }
        image.FillRect(0, mid, width, mid + 1, 70, 70, 80);
        if (wav.channels == 0) continue;
        const std::size_t frames = wav.Frames();
        for (int x = 0; x < width; ++x) {
            // Each column takes its share of frames, at least one: 100 frames over 40 columns give
            // column 1 frames 2 to 4, and with only 10 frames column 5 shows frame 1.
            std::size_t a = frames * x / width, b = std::max(a + 1, frames * (x + 1) / width);
            b = std::min(b, frames);
            // Starting at zero makes the peak range always reach the centre line.
            float lo = 0, hi = 0;
            double sum = 0;
            for (std::size_t i = a; i < b; ++i) {
                float v = wav.samples[i * wav.channels + lane];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                sum += double(v) * v;
            }
            const double rms = b > a ? std::sqrt(sum / double(b - a)) : 0.0;
            // Heights on a decibel scale from -36 dBFS, so quiet sounds show too.
            const double half = laneHeight / 2.0 - 1;
            // For v = 0.5, about -6 dB, the level is 1 - 6.02 / 36 = 0.83; with half = 50 that is
            // 41 rows above mid. Values under 0.016, about -36 dB, stay on the centre line, which
            // also keeps zero away from log10.
            auto row = [&](double v) {
                const double level = std::fabs(v) < 0.016 ? 0.0 : std::clamp(1.0 + 20.0 * std::log10(std::fabs(v)) / 36.0, 0.0, 1.0);
                return mid - static_cast<int>((v < 0 ? -level : level) * half);
            };
            image.FillRect(x, row(hi), x + 1, row(lo) + 1, c[0] / 2, c[1] / 2, c[2] / 2);
            image.FillRect(x, row(rms), x + 1, row(-rms) + 1, c[0], c[1], c[2]);
        }
    }
    return image;
}

}  // namespace hxhost
