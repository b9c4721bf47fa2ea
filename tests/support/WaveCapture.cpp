/*
 * Loads a 32-bit float WAV file into memory and measures where and how loud it sounds. Read walks
 * the RIFF chunks, takes the layout from the format chunk and stops at the first data chunk,
 * returning an empty string on success or the reason for failure. Rms and Regions then work on the
 * stored samples, counting positions in frames.
 */
#include "support/WaveCapture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hxtest {
namespace {

// Built byte by byte, so neither host byte order nor alignment matters: 44 AC 00 00 gives 44100.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::string WaveCapture::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return "not a RIFF WAVE file";
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        std::uint32_t size = U32(chunk + 4);
        std::size_t body = at + 8;
        std::size_t available = bytes.size() - body;
        if (!std::memcmp(chunk, "fmt ", 4)) {
            if (size < 16 || available < size) return "short format chunk";
            std::uint16_t tag = U16(chunk + 8);
            channels_ = U16(chunk + 10);
            rate_ = static_cast<int>(U32(chunk + 12));
            std::uint16_t bits = U16(chunk + 22);
            // The extensible tag keeps the real format in a sub-format field 24 bytes into the
            // chunk body, present only when the body has 40 bytes.
            if (tag == 0xFFFE && size >= 40) tag = U16(chunk + 32);  // the sub-format's first word
            if (tag != 3 || bits != 32 || channels_ < 1) return "not 32-bit float PCM";
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!haveFormat) return "data before format";
            // An all-ones size means the length was left open, so the data runs to the end of the
            // file, as it does when the stated size exceeds what is there.
            std::size_t length = size == 0xFFFFFFFFu || size > available ? available : size;
            std::size_t frameBytes = 4 * static_cast<std::size_t>(channels_);
            // Drops a partial last frame: in stereo, 20 bytes become 16, or two frames.
            length -= length % frameBytes;
            samples_.resize(length / 4);
            std::memcpy(samples_.data(), bytes.data() + body, length);
            return {};
        }
        if (size == 0xFFFFFFFFu) return "open-ended chunk before data";
        // RIFF pads odd bodies to an even length, so a 5-byte body advances by 6.
        at = body + size + (size & 1);
    }
    return "no data chunk";
}

double WaveCapture::Rms(int channel, std::size_t begin, std::size_t end) const {
    // An end beyond the capture is cut back, so a large value means up to the last frame.
    if (end > Frames()) end = Frames();
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t f = begin; f < end; ++f) {
        double v = Sample(f, channel);
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(end - begin));
}

std::vector<std::pair<std::size_t, std::size_t>> WaveCapture::Regions(float threshold, std::size_t window,
                                                                      std::size_t minGap) const {
    std::vector<std::pair<std::size_t, std::size_t>> regions;
    // Region edges fall on multiples of window, or on the last frame. The window must be above
    // zero for the loop to advance.
    for (std::size_t start = 0; start < Frames(); start += window) {
        std::size_t end = std::min(start + window, Frames());
        float peak = 0.0f;
        for (std::size_t f = start; f < end; ++f)
            for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(Sample(f, c)));
        if (peak <= threshold) continue;
        // With window 100 and minGap 250, a region ending at 300 absorbs a loud window starting at
        // 500. With minGap 0, even adjacent windows stay separate.
        if (!regions.empty() && start - regions.back().second < minGap)
            regions.back().second = end;
        else
            regions.emplace_back(start, end);
    }
    return regions;
}

}  // namespace hxtest
