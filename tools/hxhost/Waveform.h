// A picture of a WAV file's channels, for hxhost play's summary.
#pragma once

#include <vector>

#include "Image.h"
#include "WavFile.h"

namespace hxhost {

// A waveform of every channel, one lane each, heights in decibels from -36
// dBFS, with a tick per second and a vertical line at each marker time.
Image DrawWaveform(const hxtool::WavData& wav, int width, int laneHeight, const std::vector<double>& markers);

}  // namespace hxhost
