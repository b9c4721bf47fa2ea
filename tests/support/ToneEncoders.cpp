/*
 * Encodes interleaved 16-bit samples into FLAC or Ogg Vorbis files, and writes silent MP3 frames
 * without any encoder. Each function opens its own output, does the whole job in one call and
 * keeps no state afterwards. Failures go through one helper that prints the reason and yields
 * false. The sample encoders divide by the channel count, so it must not be zero.
 */
#include "support/ToneEncoders.h"

#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace hxtest {
namespace {

// Returns false so that callers can report and fail in one expression, as in "ok || Fail(...)".
bool Fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "audio fixture: %s for %s\n", what, path.c_str());
    return false;
}

}  // namespace

bool EncodeFlac(const std::string& path, const std::vector<std::int16_t>& samples, int channels, int rate) {
    // The deleter frees the encoder on every return path below, including the early failures.
    std::unique_ptr<FLAC__StreamEncoder, decltype(&FLAC__stream_encoder_delete)> encoder(
        FLAC__stream_encoder_new(), &FLAC__stream_encoder_delete);
    if (!encoder) return Fail(path, "no FLAC encoder");
    // libFLAC counts samples per channel: 4410 stereo values are 2205 frames.
    const auto frames = static_cast<unsigned>(samples.size() / static_cast<std::size_t>(channels));
    FLAC__StreamEncoder* e = encoder.get();
    // The flac program's defaults: level 5, the sample count in the header.
    if (!FLAC__stream_encoder_set_channels(e, static_cast<unsigned>(channels)) ||
        !FLAC__stream_encoder_set_bits_per_sample(e, 16) ||
        !FLAC__stream_encoder_set_sample_rate(e, static_cast<unsigned>(rate)) ||
        !FLAC__stream_encoder_set_compression_level(e, 5) ||
        !FLAC__stream_encoder_set_total_samples_estimate(e, frames))
        return Fail(path, "FLAC encoder refused the format");
    // Opening comes after all the settings, because libFLAC refuses changes once the encoder is
    // initialized.
    if (FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return Fail(path, "FLAC encoder cannot open the file");
    // libFLAC takes each sample in a 32-bit integer. The values aren't rescaled, which matches the
    // 16 bits per sample set above.
    const std::vector<FLAC__int32> wide(samples.begin(), samples.end());
    const bool written = frames == 0 || FLAC__stream_encoder_process_interleaved(e, wide.data(), frames);
    // finish() writes the header's final form and closes the file either way.
    const bool finished = FLAC__stream_encoder_finish(e);
    return (written && finished) || Fail(path, "FLAC encoding failed");
}

bool EncodeOggVorbis(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
                     int rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(path, "cannot write");
    vorbis_info info;
    vorbis_info_init(&info);
    // oggenc's default quality, 3 of 10.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return Fail(path, "Vorbis encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    // The analysis state keeps a pointer to info, and the block is tied to that state, so they are
    // set up in this order and both must outlive the encoding.
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_page page;
    // Writes whatever page currently holds, so it is called only after a flush or pageout has
    // filled it.
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page)) writePage();  // the audio starts on a page of its own

    // Moves everything the encoder has ready into the file: blocks become packets, and packets
    // gather into pages. The null packet argument leaves packet output to the bitrate calls that
    // follow. pageout gives only pages that are due, so a partly filled one stays in the stream
    // for a later call or the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) writePage();
            }
        }
    };
    const auto count = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / count;
    constexpr std::size_t kChunk = 4096;
    // Feeds the encoder in pieces and drains after each, so little piles up inside it: 10000
    // frames go in as 4096, 4096 and 1808.
    for (std::size_t first = 0; first < frames; first += kChunk) {
        const std::size_t n = std::min(kChunk, frames - first);
        // Vorbis wants one float array per channel, so the loop splits the interleaved samples and
        // scales them to the range from -1 up to just under 1.
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < count; ++c)
                buffer[c][i] = static_cast<float>(samples[(first + i) * count + c]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Without this call the encoder would hold back its last blocks and no packet would be marked
    // as the last.
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page)) writePage();

    // Teardown runs against the setup order, with info last because the analysis state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing first flushes the buffer, so a late write error is seen by the test below.
    out.close();
    return static_cast<bool>(out) || Fail(path, "writing failed");
}

bool WriteSilentMp3(const std::string& path, std::size_t frames, int rate) {
    // MPEG-1 Layer III, no CRC, 128 kbit/s, 44.1 kHz, no padding, mono: 417
    // bytes a frame, the side information all zero (no coded samples).
    constexpr unsigned char kHeader[4] = {0xFF, 0xFB, 0x90, 0xC4};
    // Integer division drops the fraction: 18432000 / 44100 is 417.96, giving 417.
    constexpr std::size_t kFrameBytes = 144 * 128000 / 44100;
    constexpr std::size_t kSamplesPerFrame = 1152;
    const double seconds = static_cast<double>(frames) / rate;
    // The stream is at 44.1 kHz whatever rate is, so the length is converted through seconds. 2205
    // frames at 22050 Hz last 0.1 s, or 3.83 MP3 frames, which becomes 4. The added one also means
    // zero frames still yield one MP3 frame.
    const auto count = static_cast<std::size_t>(seconds * 44100 / kSamplesPerFrame) + 1;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> frame(kFrameBytes, 0);
    std::copy(std::begin(kHeader), std::end(kHeader), frame.begin());
    for (std::size_t i = 0; i < count; ++i) out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
    out.close();
    return static_cast<bool>(out) || Fail(path, "writing failed");
}

}  // namespace hxtest
