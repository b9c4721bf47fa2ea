/*
 * Streams float samples into a WAV file whose length is not known at the start. Open writes a
 * header with placeholder sizes, Append adds samples behind it, and Close seeks back to fill the
 * sizes in from a running byte count. When a write fails, Failed closes the stream and hands the
 * path to KeepWhatWasWritten, which has MakeWavSizesTrue work the sizes out from the file itself,
 * or else removes the file. PlainFloatFormat stands apart and changes only the format tag of a
 * finished file.
 */
#include "WavWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

#include "LittleEndian.h"
#include "OutputFiles.h"

namespace hxtool {
namespace {

void PutTag(std::vector<unsigned char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// RIFF, the format chunk (IEEE float, with the extension size that readers
// look for in any format other than plain PCM, here 0), a fact chunk with the
// frame count, and the data chunk's header. (The extensible format would say
// no more for stereo float, and sox warns about its layout.)
constexpr std::size_t kFormatBytes = 18;
// This comes to 58 bytes. Header must produce exactly this layout, because Close patches by fixed
// offsets and does not search for the chunks.
constexpr std::size_t kHeaderBytes = 12 + 8 + kFormatBytes + 8 + 4 + 8;
// The offsets are 4, 46 and 54, each that of a 32-bit field which Header fills with 0xFFFFFFFF.
constexpr std::size_t kRiffSizeAt = 4, kFactFramesAt = 12 + 8 + kFormatBytes + 8, kDataSizeAt = kHeaderBytes - 4;

std::vector<unsigned char> Header(int channels, int rate) {
    std::vector<unsigned char> b;
    PutTag(b, "RIFF");
    Put32(b, 0xFFFFFFFFu);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, kFormatBytes);
    Put16(b, 3);  // IEEE float
    Put16(b, static_cast<std::uint16_t>(channels));
    Put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, at 4 bytes a sample: stereo at 48000 gives 384000.
    Put32(b, static_cast<std::uint32_t>(rate * channels * 4));
    Put16(b, static_cast<std::uint16_t>(channels * 4));
    Put16(b, 32);
    Put16(b, 0);  // no extension
    PutTag(b, "fact");
    Put32(b, 4);
    Put32(b, 0xFFFFFFFFu);
    PutTag(b, "data");
    Put32(b, 0xFFFFFFFFu);
    return b;
}

std::uint32_t Get32(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

bool Patch32(std::FILE* f, long at, std::uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

// The frame size and the start of the data come from the header, the data's length from the file's
// size. Once the file is open, every path runs on to the fclose at the end, with later steps
// skipped after an error.
std::string MakeWavSizesTrue(const std::string& path, double& seconds) {
    seconds = 0;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return std::string("cannot open it: ") + std::strerror(errno);
    struct stat st {};
    std::string error;
    // The first reason is kept, so that a failing fclose does not hide what went wrong before it.
    const auto fail = [&](const std::string& why) {
        if (error.empty()) error = why;
    };
    if (fstat(fileno(f), &st) != 0) fail(std::strerror(errno));
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    // The chunks up to the data chunk; only its length is in doubt.
    std::vector<unsigned char> head(4096);
    // Only these first bytes are searched: a data chunk whose header lies beyond them counts as an
    // incomplete header.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    // The chunks begin after "RIFF", the 4-byte size and "WAVE".
    std::size_t pos = 12, dataAt = 0;
    std::uint32_t blockAlign = 0, rate = 0;
    long factFramesAt = -1;
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0) fail("it has no RIFF header");
    while (error.empty() && pos + 8 <= head.size() && !dataAt) {
        const unsigned char* chunk = head.data() + pos;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && pos + 8 + 16 <= head.size()) {
            // The chunk's body starts 8 bytes in; the sample rate is at 4 within it and the bytes
            // per frame at 12.
            rate = Get32(chunk + 8 + 4);
            blockAlign = static_cast<std::uint32_t>(chunk[8 + 12] | chunk[8 + 13] << 8);
        } else if (std::memcmp(chunk, "fact", 4) == 0) {
            factFramesAt = static_cast<long>(pos + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataAt = pos + 8;
            break;
        }
        pos += 8 + Get32(chunk + 4) + (Get32(chunk + 4) & 1);
    }
    // This guards the arithmetic below: a zero frame size would divide by zero, and a data start
    // past the file's end would wrap the unsigned subtraction. The format chunk must therefore
    // come before the data chunk.
    if (error.empty() && (!dataAt || blockAlign == 0 || dataAt > fileSize)) fail("its header is incomplete");
    if (error.empty()) {
        // The division drops a partly written last frame: a 1000-byte file with data at 58 and
        // 8-byte frames has 942 bytes after the header, of which 936 are kept, or 117 frames.
        const std::uint64_t whole = (fileSize - dataAt) / blockAlign * blockAlign;
        const std::uint64_t data = std::min<std::uint64_t>(whole, 0xFFFFFFFFull - dataAt);
        // The file is cut before the sizes are patched, so they are written only once the file
        // ends where they say. With 936 bytes of data at 58, the RIFF size is 986.
        if (std::fflush(f) != 0 || ftruncate(fileno(f), static_cast<off_t>(dataAt + data)) != 0 ||
            !Patch32(f, 4, static_cast<std::uint32_t>(dataAt + data - 8)) ||
            !Patch32(f, static_cast<long>(dataAt - 4), static_cast<std::uint32_t>(data)) ||
            (factFramesAt >= 0 && !Patch32(f, factFramesAt, static_cast<std::uint32_t>(data / blockAlign))) ||
            std::fflush(f) != 0)
            fail(std::strerror(errno));
        else if (rate)
            seconds = static_cast<double>(data / blockAlign) / rate;
    }
    if (std::fclose(f) != 0) fail(std::strerror(errno));
    return error;
}

std::string KeepWhatWasWritten(const std::string& path) {
    double seconds = 0;
    const std::string error = MakeWavSizesTrue(path, seconds);
    if (error.empty()) {
        char kept[96];
        std::snprintf(kept, sizeof kept, "; the WAV keeps the %.2f s written, its header saying so", seconds);
        return kept;
    }
    return std::remove(path.c_str()) == 0 ? "; its header could not be made true (" + error + "), so it is removed"
                                          : "; its header could not be made true (" + error + ") nor the file removed";
}

std::string PlainFloatFormat(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return "cannot open " + path + ": " + std::strerror(errno);
    unsigned char head[48];
    std::string error;
    // The format chunk's body starts at byte 20 with its tag, and the sub-format starts 24 bytes
    // further, at 44. The tag 0xFFFE with 3 there marks extensible float. A file with another tag
    // is left unchanged and is no error.
    if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0) {
        error = path + " does not start with a format chunk";
    } else if (head[20] == 0xFE && head[21] == 0xFF && head[24 + 20] == 3 && head[24 + 21] == 0) {
        // The extension that follows stays: its size field covers it.
        const unsigned char tag[2] = {3, 0};
        if (std::fseek(f, 20, SEEK_SET) != 0 || std::fwrite(tag, 1, 2, f) != 2)
            error = "cannot write " + path + ": " + std::strerror(errno);
    }
    if (std::fclose(f) != 0 && error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
    return error;
}

// The sizes are not filled in here: a writer dropped without Close leaves the placeholders in the
// header.
WavWriter::~WavWriter() {
    if (m_file) std::fclose(m_file);
}

std::string WavWriter::Failed(const char* what) {
    // The message is built first because fclose may change errno. The stream must be open when
    // this is called.
    std::string message = std::string("cannot ") + what + " " + m_path + ": " + std::strerror(errno);
    // Closing comes before the repair, which opens the file again by path and measures it, so
    // samples still buffered here have to be flushed first.
    std::fclose(m_file);
    // This keeps the destructor from closing the stream a second time, and makes later Append
    // calls report that the file is not open.
    m_file = nullptr;
    // A header that claims more than the file holds would mislead every reader.
    return message + KeepWhatWasWritten(m_path);
}

std::string WavWriter::Open(const std::string& path, int channels, int sampleRate) {
    m_path = path;
    m_channels = channels;
    m_dataBytes = 0;
    // O_TRUNC is left out because the file's type is known only after fstat; ftruncate empties it
    // once it has proved regular.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | kOutputOpenFlags, 0644);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "cannot write " + path + ": not a regular file";
    }
    if (ftruncate(fd, 0) != 0) {
        const std::string message = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return message;
    }
    m_file = fdopen(fd, "wb");
    if (!m_file) {
        close(fd);
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    const auto header = Header(channels, sampleRate);
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) return Failed("write");
    return "";
}

std::string WavWriter::Append(const float* samples, std::size_t frames) {
    if (!m_file) return "cannot write " + m_path + ": it is not open";
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    if (std::fwrite(samples, sizeof(float), count, m_file) != count) return Failed("write");
    // Only complete writes are counted, and Close derives both the data size and the frame count
    // from this.
    m_dataBytes += count * sizeof(float);
    return "";
}

std::string WavWriter::Close() {
    // A second Close, or one after a failure, does nothing and returns empty, so a failure is
    // reported only by the call that met it.
    if (!m_file) return "";
    auto patch = [&](std::size_t at, std::uint32_t value) {
        unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        return std::fseek(m_file, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(b, 1, 4, m_file) == 4;
    };
    const auto data = static_cast<std::uint32_t>(m_dataBytes);
    const auto frames = static_cast<std::uint32_t>(m_dataBytes / (4 * static_cast<std::size_t>(m_channels)));
    // After 1000 stereo frames the data size is 8000, the RIFF size 50 + 8000 = 8050 and the frame
    // count 1000.
    if (!patch(kRiffSizeAt, static_cast<std::uint32_t>(kHeaderBytes - 8) + data) || !patch(kFactFramesAt, frames) ||
        !patch(kDataSizeAt, data) || std::fflush(m_file) != 0)
        return Failed("finish");
    const bool closed = std::fclose(m_file) == 0;
    // The stream is gone even when fclose fails, so the pointer is cleared either way.
    m_file = nullptr;
    return closed ? "" : "cannot finish " + m_path + ": " + std::strerror(errno);
}

}  // namespace hxtool
