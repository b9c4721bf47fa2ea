// hxhost's WAV reader over arbitrary bytes: the file it reads is the input
// itself, held in memory (a memfd opened by its /proc path), then every
// figure the reader's users take from a WAV is computed over what it read,
// and the writer's progress reader runs over the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WavFile.h"
#include "support/InputFile.h"

namespace {

hxfuzz::InputFile* g_Input = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_Input = new hxfuzz::InputFile("wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_Input->Write(data, size);

    hxtool::WavData wav;
    const std::string error = hxtool::ReadWav(g_Input->Path(), wav);
    if (error.empty()) {
        if (wav.channels <= 0 || wav.sampleRate <= 0) __builtin_trap();
        if (wav.samples.size() % static_cast<std::size_t>(wav.channels) != 0) __builtin_trap();
        for (float s : wav.samples)
            if (!wav.isFloat && !(s >= -1.0f && s <= 1.0f)) __builtin_trap();
        const double seconds = wav.Seconds();
        for (int channel = -1; channel <= wav.channels; ++channel) {
            (void)wav.Rms(channel, 0.0, seconds);
            (void)wav.Rms(channel, seconds, -1.0);
            (void)wav.Peak(channel, -5.0, 1e30);
            (void)wav.RmsOfFrames(channel, 1, wav.Frames() + 7);
        }
        (void)wav.Regions(0.05f, 64, 16);
        if (wav.Frames() > 0) (void)wav.Sample(wav.Frames() - 1, wav.channels - 1);
    }
    (void)hxtool::WavSecondsWritten(g_Input->Path());
    return 0;
}
