/*
 * Makes one short good clip per format, reads it into memory, and derives each damaged variant
 * from a copy of those bytes. Variants are truncated, replaced by patterned junk, or patched at a
 * known header offset, then written out and recorded in the returned list. A failed tool or write
 * gives up the whole list, though variants already written stay on disk.
 */
#include "HostileFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/AudioFiles.h"


namespace reliability {

namespace {

// Stores value little-endian, as WAV fields are: 0x7FFFFFF0 becomes F0 FF FF 7F. at() throws if
// the field would lie past the end.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offset of the tag's first occurrence, or bytes.size() when it is absent.
std::size_t Find(const std::vector<std::uint8_t>& bytes, const char* tag) {
    auto it = std::search(bytes.begin(), bytes.end(), tag, tag + std::strlen(tag));
    return static_cast<std::size_t>(it - bytes.begin());
}

}  // namespace

// An empty vector still creates the file, or empties an existing one, which is how the zero-length
// kind is made.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool MakeGoodClip(const std::string& path, double seconds) {
    hxtest::Tone tone;
    tone.format = hxtest::FormatForPath(path);
    tone.seconds = seconds;
    return hxtest::MakeTone(path, tone);
}

// The order is fixed: zero-wav.wav comes first, and the clip test relies on files[0] being one
// that cannot load.
std::vector<HostileFile> MakeHostileFiles(const std::string& gameDir, const std::string& folder) {
    std::vector<HostileFile> made;
    auto add = [&](const std::string& name, const std::vector<std::uint8_t>& bytes, const std::string& what) {
        std::string relative = folder + "/" + name;
        if (!WriteBytes(gameDir + "/" + relative, bytes)) return false;
        made.push_back({relative, what});
        return true;
    };
    const struct {
        const char* extension;
        const char* signature;
    } formats[] = {{"wav", "RIFF"}, {"ogg", "OggS"}, {"flac", "fLaC"}};
    for (const auto& format : formats) {
        std::string good = gameDir + "/" + folder + "/source." + format.extension;
        if (!MakeGoodClip(good, 1.0)) return {};
        std::vector<std::uint8_t> bytes = ReadBytes(good);
        // Only the bytes are needed from here on, so no good clip is left among the broken ones.
        std::filesystem::remove(good);
        std::string ext = format.extension;
        std::vector<std::uint8_t> junk(format.signature, format.signature + 4);
        // 151 is odd, so the values (7, 158, 53, ...) run through all 256 bytes before repeating,
        // and are the same on every run.
        for (int i = 0; i < 600; ++i) junk.push_back(static_cast<std::uint8_t>((i * 151 + 7) & 0xFF));
        if (!add("zero-" + ext + "." + ext, {}, "zero-length " + ext) ||
            !add("header-cut-" + ext + "." + ext, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20),
                 ext + " cut inside its header") ||
            !add("data-cut-" + ext + "." + ext,
                 std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
                 ext + " cut in the middle") ||
            !add("junk-" + ext + "." + ext, junk, ext + " signature followed by junk"))
            return {};
        if (ext == "wav") {
            std::vector<std::uint8_t> huge = bytes;
            // Keeps the chunk's 8-byte tag and size plus 64 bytes of its data.
            huge.resize(Find(huge, "data") + 8 + 64);
            Put32(huge, Find(huge, "data") + 4, 0x7FFFFFF0u);
            std::vector<std::uint8_t> rate = bytes;
            rate.resize(Find(rate, "data") + 8 + 64);
            // Offset 24 is 12 bytes of RIFF header, 8 of chunk header and 4 of format tag and
            // channel count, so the format chunk must come first.
            Put32(rate, 24, 0x7FFFFFFFu);  // sample rate
            // Found by fuzz_check: the audio library divided by zero on a data
            // chunk before any format chunk (here the format chunk misnamed).
            std::vector<std::uint8_t> noFormat = bytes;
            // Replaces the tag's trailing space; the length is unchanged, so every later chunk
            // stays at its offset.
            noFormat[Find(noFormat, "fmt ") + 3] = '(';
            if (!add("huge-size-wav.wav", huge, "WAV whose data size claims 2 GiB") ||
                !add("huge-rate-wav.wav", rate, "WAV claiming a sample rate of 2^31 Hz") ||
                !add("no-format-wav.wav", noFormat, "WAV whose data chunk comes before any format chunk"))
                return {};
        }
        if (ext == "flac") {
            // STREAMINFO's 36-bit sample count (bytes 18..25 hold rate,
            // channels, bits and the count) set to its largest value.
            std::vector<std::uint8_t> huge = bytes;
            std::uint64_t packed = 0;
            // The field is big-endian. Setting the low 36 bits keeps the upper 28 (rate, channels,
            // bits), and the bytes go back last one first.
            for (int i = 18; i < 26; ++i) packed = packed << 8 | huge.at(static_cast<std::size_t>(i));
            packed |= (std::uint64_t{1} << 36) - 1;
            for (int i = 25; i >= 18; --i, packed >>= 8) huge[static_cast<std::size_t>(i)] = packed & 0xFF;
            if (!add("huge-count-flac.flac", huge, "FLAC claiming 2^36 samples")) return {};
        }
    }
    std::filesystem::create_directories(gameDir + "/" + folder + "/directory.wav");
    // Recorded directly, since add would write a regular file.
    made.push_back({folder + "/directory.wav", "a directory where a file is expected"});
    return made;
}

}  // namespace reliability
