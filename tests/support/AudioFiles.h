// Real audio files for tests and benchmarks, made at run time with sox,
// flac and oggenc (16-bit PCM WAV, FLAC, Ogg Vorbis), plus broken ones.
#pragma once

#include <cstddef>
#include <string>

namespace hxtest {

enum class AudioFormat { Wav, Flac, Ogg };

struct Tone {
    AudioFormat format = AudioFormat::Wav;
    int channels = 1;
    int rate = 22050;
    double seconds = 0.1;
    double frequency = 440.0;  // tell files apart by their samples
};

// Writes a sine tone to path, creating its directories. False when a tool
// failed (the command is printed on stderr).
bool MakeTone(const std::string& path, const Tone& tone = {});

// The first bytes of an existing file, as a file cut short in transfer.
bool MakeTruncated(const std::string& source, const std::string& path, std::size_t bytes);

// A file that starts like a WAV file and holds nothing readable after.
bool MakeCorrupt(const std::string& path);

}  // namespace hxtest
