// Reading a clip file into samples, in two steps so that the slow one can run
// on another thread: opening (format detection and headers, where the audio
// library prints its own messages and reads its reader registry) and
// decoding, which prints nothing and touches only its own file. Making the
// playable buffer creates a buffer in the audio library, so it stays on the
// loading thread.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "audio/SampleBuffer.h"
#include "audio/SoundFileReader.h"

namespace hx::audio {

struct DecodedSamples {
    std::vector<std::int16_t> samples;  // interleaved
    unsigned channelCount = 0;
    unsigned sampleRate = 0;
};

class ClipFile {
public:
    // False for anything but a regular file in a format the audio library
    // reads (a directory or FIFO would hang its readers).
    bool Open(const std::string& path);
    // The samples the header claims, read in steps (the audio library's own
    // load sizes its array from the header alone, so a tiny file claiming
    // billions of samples took gigabytes). A file holding fewer gives the
    // whole frames it holds; false when that is none. A file holding more
    // gives the claimed ones, as that load does.
    bool Decode(DecodedSamples& out);

private:
    SoundFileReader m_reader;
};

// Into buffer; false (buffer unchanged) when the audio library refuses the
// samples, which it reports on its error output.
bool MakeSampleBuffer(const DecodedSamples& decoded, SampleBuffer& buffer);
// True when MakeSampleBuffer cannot write the audio library's error output:
// the library writes there only to refuse a channel count, or when it must
// open its device (no other buffer alive), and checks nothing else in its
// release builds.
bool MakesBufferQuietly(const DecodedSamples& decoded, bool anotherBufferAlive);

// Discards what the audio library writes to its error output while alive.
// Whoever swaps that output must be the only thread that can write it.
class QuietAudioErrors {
public:
    QuietAudioErrors();
    ~QuietAudioErrors();
    QuietAudioErrors(const QuietAudioErrors&) = delete;
    QuietAudioErrors& operator=(const QuietAudioErrors&) = delete;

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    Discard m_discard;
    std::streambuf* m_previous;
};

// The audio library finds its file readers in a table it fills on first
// use, unguarded: fill it before a second thread opens a file.
void PrepareFileReaders();

}  // namespace hx::audio
