/*
 * Turns the bytes of a WAV file into interleaved floats and measures loudness on them. ReadWav
 * walks the chunks from byte 12, keeps what the format chunk says, and decodes the first data
 * chunk it meets, so the format has to come first. The WavData methods then work on those samples:
 * Rms and Peak take seconds and go through FrameRange, while RmsOfFrames and Regions count in
 * frames. WavSecondsWritten does its own shorter walk over the start of the file and decodes no
 * samples, which suits polling a file that is still growing.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hxtool {
namespace {

// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// would not fit a signed int.
std::uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Maps seconds to frame indices, rounding down: 0.5 s at 48000 Hz is frame 24000. Times before the
// start or past the end are clamped to 0 and Frames(), before the cast because a negative double
// has no valid unsigned value. A reversed range comes back reversed, so callers test b <= a.
std::pair<std::size_t, std::size_t> FrameRange(const WavData& wav, double from, double to) {
    auto clampFrame = [&](double t) {
        double f = std::floor(t * wav.sampleRate);
        return static_cast<std::size_t>(std::clamp(f, 0.0, static_cast<double>(wav.Frames())));
    };
    return {clampFrame(from), clampFrame(to)};
}

}  // namespace

// A channel the file does not have and an empty range both give 0, the same as silence.
double WavData::Rms(int channel, double from, double to) const {
    if (channel < 0 || channel >= channels) return 0.0;
    auto [a, b] = FrameRange(*this, from, to);
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        double s = samples[i * channels + channel];
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(b - a));
}

double WavData::Peak(int channel, double from, double to) const {
    if (channel < 0 || channel >= channels) return 0.0;
    auto [a, b] = FrameRange(*this, from, to);
    double peak = 0.0;
    for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(double(samples[i * channels + channel])));
    return peak;
}

double WavData::RmsOfFrames(int channel, std::size_t begin, std::size_t end) const {
    if (channel < 0 || channel >= channels) return 0.0;
    // An end past the last frame is cut back, so a caller may pass a generous range.
    end = std::min(end, Frames());
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t f = begin; f < end; ++f) {
        double v = Sample(f, channel);
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// Windows are laid end to end from frame 0, so regions begin on multiples of window, which must be
// above zero for the loop to advance. With window 100 and minGap 250, loud windows at 0 and 300
// leave a gap of 200 and join into [0, 400); loud windows at 0 and 400 stay apart. With minGap 0
// even touching windows stay separate.
std::vector<std::pair<std::size_t, std::size_t>> WavData::Regions(float threshold, std::size_t window,
                                                                  std::size_t minGap) const {
    std::vector<std::pair<std::size_t, std::size_t>> regions;
    for (std::size_t start = 0; start < Frames(); start += window) {
        std::size_t end = std::min(start + window, Frames());
        float peak = 0.0f;
        for (std::size_t f = start; f < end; ++f)
            for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(Sample(f, c)));
        // A peak exactly at the threshold still counts as silence.
        if (peak <= threshold) continue;
        if (!regions.empty() && start - regions.back().second < minGap)
            regions.back().second = end;
        else
            regions.emplace_back(start, end);
    }
    return regions;
}

std::string ReadWav(const std::string& path, WavData& wav) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return path + " is not a RIFF WAVE file";
    // Clears results of an earlier read. A file that fails the checks above leaves the caller's
    // data as it was; a later failure can leave the header fields partly set.
    wav = WavData{};
    wav.sizesFilledIn = U32(bytes.data() + 4) != 0xFFFFFFFFu;
    int format = 0, blockAlign = 0;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        std::uint32_t size = U32(chunk + 4);
        std::size_t body = pos + 8;
        // The loop condition keeps body within the file, so this cannot go below zero. It is what
        // the file really holds, whatever size the chunk claims.
        std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) return path + ": format chunk too short";
            const unsigned char* f = bytes.data() + body;
            format = U16(f);
            wav.channels = U16(f + 2);
            wav.sampleRate = static_cast<int>(U32(f + 4));
            blockAlign = U16(f + 12);
            wav.bitsPerSample = U16(f + 14);
            if (format == 0xFFFE) {
                // The sub-format GUID takes 16 bytes from offset 24, hence 40.
                if (size < 40 || available < 40) return path + ": extensible format chunk too short";
                format = U16(f + 24);  // the sub-format GUID starts with the plain tag
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return path + ": data before the format chunk";
            // A rate of 2^31 or more turned negative in the cast to int and is refused here too.
            // blockAlign is a divisor below, so zero must not get through.
            if (wav.channels <= 0 || wav.sampleRate <= 0 || blockAlign <= 0) return path + ": bad format";
            wav.isFloat = format == 3;
            if (!(format == 1 && (wav.bitsPerSample == 8 || wav.bitsPerSample == 16 || wav.bitsPerSample == 24 ||
                                  wav.bitsPerSample == 32)) &&
                !(format == 3 && wav.bitsPerSample == 32))
                return path + ": unsupported sample format";
            // A size not yet filled in means everything up to the end of the file; a size larger
            // than the file is cut to what is there.
            std::size_t length = size == 0xFFFFFFFFu ? available : std::min<std::size_t>(size, available);
            if (size != 0xFFFFFFFFu && size > available) wav.sizesFilledIn = false;
            const int bytesPer = wav.bitsPerSample / 8;
            // Each frame is read within its block: a block smaller than a
            // frame's samples would read past the file's end.
            if (blockAlign < wav.channels * bytesPer) return path + ": bad format";
            // Rounds down, dropping a frame that is only partly written: 100 bytes in blocks of 8
            // give 12 frames.
            const std::size_t frames = length / blockAlign;
            wav.samples.resize(frames * wav.channels);
            for (std::size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < wav.channels; ++c) {
                    const unsigned char* s = bytes.data() + body + i * blockAlign + c * bytesPer;
                    float v;
                    if (wav.isFloat) {
                        std::memcpy(&v, s, 4);
                    } else if (bytesPer == 1) {
                        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255
                        // about 0.992.
                        v = (static_cast<int>(s[0]) - 128) / 128.0f;
                    } else if (bytesPer == 2) {
                        v = static_cast<std::int16_t>(U16(s)) / 32768.0f;
                    } else if (bytesPer == 3) {
                        // The three bytes go into the top of a 32-bit integer, so the sign bit
                        // lands in place and the 32-bit divisor fits: bytes 00 00 40 make
                        // 0x40000000, which is 0.5.
                        std::int32_t x = (s[0] << 8) | (s[1] << 16) | (static_cast<std::int32_t>(s[2]) << 24);
                        v = static_cast<float>(x / 2147483648.0);
                    } else {
                        v = static_cast<float>(static_cast<std::int32_t>(U32(s)) / 2147483648.0);
                    }
                    wav.samples[i * wav.channels + c] = v;
                }
            }
            return "";
        }
        // A chunk of unknown length cannot be stepped over.
        if (size == 0xFFFFFFFFu) break;
        // In 64 bits: a size near 2^32 would wrap a 32-bit position back.
        const std::uint64_t next = std::uint64_t{body} + size + (size & 1);
        if (next > bytes.size()) break;
        pos = static_cast<std::size_t>(next);
    }
    return path + " has no data chunk";
}

// Opened at its end so that tellg gives the size. Only the first 512 bytes are read, so the data
// chunk's header has to lie within them.
double WavSecondsWritten(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    std::vector<unsigned char> head(std::min<std::size_t>(size, 512));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0) return -1;
    int rate = 0, block = 0;
    for (std::size_t pos = 12; pos + 8 <= head.size();) {
        std::uint32_t chunk = U32(head.data() + pos + 4);
        // The offsets count from the chunk's header: the rate is at 8 + 4 and the block size at 8
        // + 12.
        if (std::memcmp(head.data() + pos, "fmt ", 4) == 0 && pos + 24 <= head.size()) {
            rate = static_cast<int>(U32(head.data() + pos + 12));
            block = U16(head.data() + pos + 20);
        } else if (std::memcmp(head.data() + pos, "data", 4) == 0) {
            if (rate <= 0 || block <= 0) return -1;
            // Uses the file's size, not the chunk's own, and counts whole frames: 384058 bytes
            // with data from byte 58, blocks of 8 and 48000 Hz give 1 second.
            return static_cast<double>((size - (pos + 8)) / block) / rate;
        }
        if (chunk == 0xFFFFFFFFu) break;
        // In 64 bits: 8 + a chunk size near 2^32 wraps to 0 in a 32-bit position.
        const std::uint64_t next = std::uint64_t{pos} + 8 + chunk + (chunk & 1);
        if (next > head.size()) break;
        pos = static_cast<std::size_t>(next);
    }
    return -1;
}

}  // namespace hxtool
