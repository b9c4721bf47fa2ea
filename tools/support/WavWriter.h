// Writes 32-bit float stereo WAV as it is rendered. The header's sizes stay
// 0xFFFFFFFF (as readers of a file still being written expect) until Close
// fills them in; a failed write makes them true for what the file holds. Nothing but the named file is touched: it is opened without
// following a symbolic link, and an existing file is truncated only if it is
// a regular file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace hxtool {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Empty on success, otherwise why the file cannot be written.
    std::string Open(const std::string& path, int channels, int sampleRate);
    // Interleaved samples, frames * channels of them. Empty on success.
    std::string Append(const float* samples, std::size_t frames);
    // Fills in the sizes and closes the file. Empty on success.
    std::string Close();

private:
    std::string Failed(const char* what);

    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_channels = 0;
    std::size_t m_dataBytes = 0;
};

// Makes a WAV's RIFF, fact and data sizes say what the file holds: its whole
// frames after the header (the file cut to them). Empty on success, with the
// seconds kept; otherwise why not.
std::string MakeWavSizesTrue(const std::string& path, double& seconds);
// After a write failed: the sizes made true, or when that fails the file
// removed. Says which, as a clause to append to the failure's message.
std::string KeepWhatWasWritten(const std::string& path);

// Relabels a finished extensible-format file whose sub-format is IEEE float
// (as OpenAL's wave writer leaves it) as plain IEEE float, in place: the same
// samples, in a layout every reader takes without a warning.
std::string PlainFloatFormat(const std::string& path);

}  // namespace hxtool
