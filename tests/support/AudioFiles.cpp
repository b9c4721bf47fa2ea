/*
 * Computes a sine tone as interleaved 16-bit samples and turns it into files on disk. On Windows
 * the compressed formats go from the samples straight to the in-process encoders. Elsewhere a WAV
 * file is written first and a command-line program converts it, so WAV is both an output format
 * and the intermediate step. The damaged files are built from raw bytes and use no encoder.
 * Functions that write a file create its parent directory before opening it.
 */
#include "support/AudioFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#ifdef _WIN32
#include "support/ToneEncoders.h"
#endif

namespace hxtest {
namespace {

// Makes text one literal word for a POSIX shell. Nothing is special inside single quotes except
// the quote itself, so each one closes the string, adds an escaped quote and reopens it: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "audio fixture: command failed: %s\n", command.c_str());
    return false;
}

void MakeParent(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, which leaves nothing to create.
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

}  // namespace

std::vector<std::int16_t> ToneSamples(const Tone& tone) {
    // The cast drops a partial frame; the default 0.1 s at 22050 Hz gives 2205 frames.
    const auto frames = static_cast<std::size_t>(tone.seconds * tone.rate);
    const auto channels = static_cast<std::size_t>(tone.channels);
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequency * static_cast<double>(i) / tone.rate);
        // Clamping makes an amplitude above 1 flatten at full scale instead of overflowing the
        // 16-bit cast. The default 0.707 peaks at about 23166.
        auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (std::size_t c = 0; c < channels; ++c) samples[i * channels + c] = sample;
    }
    return samples;
}

AudioFormat FormatForPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".flac") return AudioFormat::Flac;
    if (extension == ".ogg") return AudioFormat::Ogg;
    if (extension == ".mp3") return AudioFormat::Mp3;
    return AudioFormat::Wav;
}

namespace {

template <class T>
void Put(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);  // little-endian hosts only
}

bool WriteWav(const std::string& path, const Tone& tone) {
    const std::vector<std::int16_t> samples = ToneSamples(tone);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(tone.channels);
    const auto rate = static_cast<std::uint32_t>(tone.rate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes, so it is the 44-byte header less 8, plus
    // the data. A default tone has 4410 data bytes and stores 4446 here.
    Put<std::uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put<std::uint32_t>(out, 16);
    Put<std::uint16_t>(out, 1);  // PCM
    Put<std::uint16_t>(out, channels);
    Put<std::uint32_t>(out, rate);
    // Bytes per second, then bytes per frame: 44100 and 2 for a mono tone at 22050 Hz.
    Put<std::uint32_t>(out, rate * channels * 2);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(channels * 2));
    Put<std::uint16_t>(out, 16);
    out.write("data", 4);
    Put<std::uint32_t>(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
    // Stream errors are sticky, so a failed open or an earlier failed write still shows here.
    return static_cast<bool>(out);
}

}  // namespace

bool MakeTone(const std::string& path, const Tone& tone) {
    MakeParent(path);
#ifdef _WIN32
    if (tone.format == AudioFormat::Flac) return EncodeFlac(path, ToneSamples(tone), tone.channels, tone.rate);
    if (tone.format == AudioFormat::Ogg)
        return EncodeOggVorbis(path, ToneSamples(tone), tone.channels, tone.rate);
    if (tone.format == AudioFormat::Mp3)
        return WriteSilentMp3(path, static_cast<std::size_t>(tone.seconds * tone.rate), tone.rate);
#endif
    // The intermediate file sits beside the target and carries the process id, so programs making
    // the same file at once don't share it. For WAV the target itself is written and no command
    // runs.
    std::string wav = tone.format == AudioFormat::Wav
                          ? path
                          : path + ".tmp" + std::to_string(getpid()) + ".wav";
    if (!WriteWav(wav, tone)) {
        std::fprintf(stderr, "audio fixture: cannot write %s\n", wav.c_str());
        return false;
    }
    bool ok = true;
    if (tone.format == AudioFormat::Flac)
        ok = Run("flac -s -f -o " + Quoted(path) + " " + Quoted(wav));
    else if (tone.format == AudioFormat::Ogg)
        ok = Run("oggenc -Q -o " + Quoted(path) + " " + Quoted(wav));
    else if (tone.format == AudioFormat::Mp3)
        ok = Run("sox -q " + Quoted(wav) + " -t mp3 " + Quoted(path) + " 2>/dev/null");
    // Runs whether or not the encoder succeeded, so a failed conversion leaves no intermediate
    // file behind.
    if (wav != path) std::filesystem::remove(wav);
    return ok;
}

bool MakeTruncated(const std::string& source, const std::string& path, std::size_t bytes) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only ever shortens: with bytes at 40, a 100-byte source gives its first 40 bytes, and a
    // 30-byte source is copied whole.
    if (data.size() > bytes) data.resize(bytes);
    MakeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

bool MakeCorrupt(const std::string& path) {
    MakeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The size field reads 0x0824, or 2084, although the whole file is 528 bytes. The length comes
    // from sizeof, less the terminator, because the text contains zero bytes.
    const char header[] = "RIFF\x24\x08\x00\x00WAVEfmt ";
    out.write(header, sizeof header - 1);
    // A fixed pattern, so every run gets the same file. Its first bytes 11, 48, 85, 122 fall where
    // the fmt chunk's length belongs and read as about two billion.
    for (int i = 0; i < 512; ++i) out.put(static_cast<char>((i * 37 + 11) & 0xFF));
    return static_cast<bool>(out);
}

}  // namespace hxtest
