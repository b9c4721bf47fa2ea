// The one tone maker for test audio: a sine tone as 16-bit samples, and as
// real files made from those samples (16-bit PCM WAV written here; FLAC,
// Ogg Vorbis and MP3 encoded from it by flac, oggenc and sox, or in process
// on Windows: support/ToneEncoders.h), plus broken files. Tests, benchmarks
// and fuzzers make their audio with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hxtest {

enum class AudioFormat { Wav, Flac, Ogg, Mp3 };

struct Tone {
    AudioFormat format = AudioFormat::Wav;
    int channels = 1;
    int rate = 22050;
    double seconds = 0.1;
    double frequency = 440.0;  // tell files apart by their samples
    double amplitude = 0.707;  // of full scale: -3 dB
};

// The tone's interleaved samples (every channel the same).
std::vector<std::int16_t> ToneSamples(const Tone& tone);

// The format a file name asks for by its extension (WAV when unknown).
AudioFormat FormatForPath(const std::string& path);

// Writes the tone to path in tone.format, creating its directories. False
// when writing or a tool failed (the command is printed on stderr).
bool MakeTone(const std::string& path, const Tone& tone = {});

// The first bytes of an existing file, as a file cut short in transfer.
bool MakeTruncated(const std::string& source, const std::string& path, std::size_t bytes);

// A file that starts like a WAV file and holds nothing readable after.
bool MakeCorrupt(const std::string& path);

}  // namespace hxtest
