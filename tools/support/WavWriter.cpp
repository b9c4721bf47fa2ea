/*
 * Streams float samples to disk behind a fixed 58-byte header and patches three header fields at
 * the end. Open writes the header with placeholders, Append adds samples and counts their bytes in
 * m_dataBytes, and Close computes the sizes from that count. A non-null m_file marks the writer as
 * open; a failed write or patch goes through Failed, which closes the file and clears it.
 * PlainFloatFormat stands apart from the class and edits a finished file in place.
 */
#include "WavWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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
constexpr std::size_t kHeaderBytes = 12 + 8 + kFormatBytes + 8 + 4 + 8;
// These come to 4, 46 and 54, and Close patches there. They hold only while Header writes its
// fields in this order and at these lengths.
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
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 384000 and 8.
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

}  // namespace

// The format tag sits at byte 20, after 12 bytes of RIFF header and 8 of chunk header, and the
// sub-format 24 bytes further on, at 44. A file that starts with a format chunk of another kind is
// left unchanged and counts as success.
std::string PlainFloatFormat(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return "cannot open " + path + ": " + std::strerror(errno);
    unsigned char head[48];
    std::string error;
    if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0) {
        error = path + " does not start with a format chunk";
    } else if (head[20] == 0xFE && head[21] == 0xFF && head[24 + 20] == 3 && head[24 + 21] == 0) {
        // The extension that follows stays: its size field covers it.
        const unsigned char tag[2] = {3, 0};
        // Besides finding the place, the seek is required by C between reading and writing on one
        // stream.
        if (std::fseek(f, 20, SEEK_SET) != 0 || std::fwrite(tag, 1, 2, f) != 2)
            error = "cannot write " + path + ": " + std::strerror(errno);
    }
    // Buffered bytes may only reach the disk here, so closing can fail too; an earlier error is
    // kept.
    if (std::fclose(f) != 0 && error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
    return error;
}

// Without Close the placeholders stay in the header, and the file still reads as one being
// written.
WavWriter::~WavWriter() {
    if (m_file) std::fclose(m_file);
}

// Needs an open m_file. The message is built first because fclose may change errno, and clearing
// the pointer keeps the destructor from closing twice.
std::string WavWriter::Failed(const char* what) {
    std::string message = std::string("cannot ") + what + " " + m_path + ": " + std::strerror(errno);
    std::fclose(m_file);
    m_file = nullptr;
    return message;
}

std::string WavWriter::Open(const std::string& path, int channels, int sampleRate) {
    m_path = path;
    m_channels = channels;
    m_dataBytes = 0;
    // O_TRUNC is left out because it would act before the file's type is known.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | kOutputOpenFlags, 0644);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    struct stat st {};
    // Asks about the descriptor, not the path, so the file checked is the one that was opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "cannot write " + path + ": not a regular file";
    }
    if (ftruncate(fd, 0) != 0) {
        const std::string message = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return message;
    }
    // From here the stream owns the descriptor, and fclose closes both.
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
    m_dataBytes += count * sizeof(float);
    return "";
}

// With no file open, as on a second call, there is nothing to finish and the result is empty.
std::string WavWriter::Close() {
    if (!m_file) return "";
    auto patch = [&](std::size_t at, std::uint32_t value) {
        unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        return std::fseek(m_file, static_cast<long>(at), SEEK_SET) == 0 && std::fwrite(b, 1, 4, m_file) == 4;
    };
    const auto data = static_cast<std::uint32_t>(m_dataBytes);
    const auto frames = static_cast<std::uint32_t>(m_dataBytes / (4 * static_cast<std::size_t>(m_channels)));
    // The RIFF size leaves out its own first 8 bytes: 480 stereo frames are 3840 bytes of data, so
    // it becomes 50 + 3840 = 3890. Flushing here brings out write errors while Failed can still
    // close the stream.
    if (!patch(kRiffSizeAt, static_cast<std::uint32_t>(kHeaderBytes - 8) + data) || !patch(kFactFramesAt, frames) ||
        !patch(kDataSizeAt, data) || std::fflush(m_file) != 0)
        return Failed("finish");
    // fclose gives up the stream even when it fails, so this error must not go through Failed.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed ? "" : "cannot finish " + m_path + ": " + std::strerror(errno);
}

}  // namespace hxtool
