/*
 * Tells which encoding a clip has from at most the first 4096 bytes of its file.
 * UnreadableEncoding recognises the container by its signature and hands the bytes to Wav, Flac or
 * Ogg, which check that the header fields lie inside the buffer before reading them. An empty
 * answer covers a readable encoding, an unknown file and a header too short to judge, so it does
 * not prove that the clip is good.
 */
#include "ClipEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace hxhost {

const char* const kReadableEncodings =
    "WAV of 8, 16, 24 or 32-bit integer PCM, FLAC of 8, 16, 24 or 32-bit samples, and Ogg Vorbis, each with "
    "1, 2, 4, 6, 7 or 8 channels";

namespace {

// The channel counts OpenAL has buffer formats for.
bool ReadableChannels(unsigned channels) {
    return channels == 1 || channels == 2 || channels == 4 || (channels >= 6 && channels <= 8);
}
bool ReadableSampleSize(unsigned bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Goes from the last byte to the first, so 01 02 becomes 0x0201. At most four bytes fit, and the
// caller makes sure they exist.
std::uint32_t Little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::string FormatTagName(unsigned tag, unsigned bits) {
    switch (tag) {
        case 0x0002: return "MS ADPCM";
        case 0x0003: return std::to_string(bits) + "-bit float";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG audio";
        case 0x0055: return "MP3";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "format tag 0x%04X", tag);
            return text;
        }
    }
}

std::string Channels(const char* container, unsigned channels) {
    return std::string(container) + " with " + std::to_string(channels) + " channels";
}

// The format chunk of a RIFF WAVE file, walked chunk by chunk.
std::string Wav(const std::vector<std::uint8_t>& b) {
    // Starts after the 12 bytes of RIFF, size and WAVE, and goes on while a whole 8-byte chunk
    // header is left.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Little(&b[at + 4], 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            // The basic format fields take 16 bytes, which must be both in the chunk and in the
            // buffer.
            if (size < 16 || at + 8 + 16 > b.size()) return "";
            const std::uint8_t* f = &b[at + 8];
            const unsigned tag = Little(f, 2), channels = Little(f + 2, 2), bits = Little(f + 14, 2);
            // An extensible header keeps the real format tag in the first two bytes of its
            // subformat, at offset 24. One too short to hold that is judged by sample size and
            // channels alone.
            if (tag == 0xFFFE && size >= 40 && at + 8 + 40 <= b.size()) {
                const unsigned valid = Little(f + 18, 2), subformat = Little(f + 24, 2);
                if (subformat != 1) return "extensible WAV whose subformat is " + FormatTagName(subformat, bits);
                if (valid != bits)
                    return "extensible WAV of " + std::to_string(valid) + "-bit samples in " + std::to_string(bits) +
                           "-bit containers";
            } else if (tag != 1 && tag != 0xFFFE) {
                return FormatTagName(tag, bits) + " WAV";
            }
            if (!ReadableSampleSize(bits)) return std::to_string(bits) + "-bit WAV";
            if (!ReadableChannels(channels)) return Channels("WAV", channels);
            return "";
        }
        at += 8 + static_cast<std::size_t>(size);
    }
    return "";
}

std::string Flac(const std::vector<std::uint8_t>& b) {
    if (b.size() < 22) return "";
    // Channels and sample size are stored less one, and the size straddles two bytes. With 0x42
    // and 0xF0 the channels are 1 + 1 = 2 and the bits are 15 + 1 = 16.
    const unsigned channels = ((b[20] >> 1) & 7) + 1;
    const unsigned bits = (((b[20] & 1u) << 4) | (b[21] >> 4)) + 1;
    if (!ReadableSampleSize(bits)) return "FLAC of " + std::to_string(bits) + "-bit samples";
    if (!ReadableChannels(channels)) return Channels("FLAC", channels);
    return "";
}

// The codec of an Ogg stream from its first packet.
std::string Ogg(const std::vector<std::uint8_t>& b) {
    if (b.size() < 27) return "";
    // The page header is 27 bytes plus a segment table whose length is in byte 26. With one
    // segment the packet starts at 28.
    const std::size_t packet = 27 + static_cast<std::size_t>(b[26]);
    auto starts = [&](const char* magic, std::size_t length) {
        return packet + length <= b.size() && std::memcmp(&b[packet], magic, length) == 0;
    };
    if (starts("\x01vorbis", 7)) {
        // The channel count follows the 7-byte signature and a 4-byte version, so 12 bytes are
        // needed.
        if (packet + 12 > b.size()) return "";
        const unsigned channels = b[packet + 11];
        return ReadableChannels(channels) ? "" : Channels("Ogg Vorbis", channels);
    }
    if (starts("OpusHead", 8)) return "Ogg Opus";
    if (starts("Speex   ", 8)) return "Ogg Speex";
    // The literal is in two pieces because F is a hex digit and would otherwise be read as part of
    // the \x7F escape.
    if (starts("\x7F" "FLAC", 5)) return "Ogg FLAC";
    return "Ogg of a codec other than Vorbis";
}

}  // namespace

std::string UnreadableEncoding(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b(4096);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Cuts the buffer to what was really read. A file that cannot be opened leaves it empty, so no
    // signature matches and the answer is "".
    b.resize(static_cast<std::size_t>(in.gcount()));
    auto is = [&](std::size_t at, const char* magic) {
        const std::size_t length = std::strlen(magic);
        return at + length <= b.size() && std::memcmp(&b[at], magic, length) == 0;
    };
    if (is(0, "RIFF") && is(8, "WAVE")) return Wav(b);
    if (is(0, "RIFX") && is(8, "WAVE")) return "big-endian WAV (RIFX)";
    if (is(0, "RF64") && is(8, "WAVE")) return "RF64 WAV";
    if (is(0, "fLaC")) return Flac(b);
    if (is(0, "OggS")) return Ogg(b);
    if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) return "AIFF";
    // Either an ID3 tag or the eleven set bits that begin an MPEG frame, as in FF FB. Two bytes
    // are weak evidence, so this comes after the longer signatures.
    if (is(0, "ID3") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)) return "MP3";
    return "";
}

}  // namespace hxhost
