#include "audio/ClipDecoder.h"

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>

#include "platform/Platform.h"

namespace hx::audio {
namespace {
constexpr std::uint64_t kDecodeStep = 1 << 16;    // samples per read
constexpr std::uint64_t kReserveLimit = 1 << 22;  // trusted from a header at most
}  // namespace

// The file type is checked first because merely opening a FIFO can block.
bool ClipFile::Open(const std::string& path) {
    if (!platform::IsRegularFile(path.c_str())) return false;
    return m_reader.Open(path.c_str());
}

bool ClipFile::Decode(DecodedSamples& out) {
    const std::uint64_t claimed = m_reader.SampleCount();
    std::vector<std::int16_t>& samples = out.samples;
    samples.clear();
    // The header is trusted with a large array only once the file has filled
    // a first step: a broken file claiming billions of samples then costs
    // one step's array, not the reserve limit's, at every load that tries it.
    samples.reserve(static_cast<std::size_t>(std::min(claimed, kDecodeStep)));
    while (samples.size() < claimed) {
        const std::size_t have = samples.size();
        const std::uint64_t want = std::min(kDecodeStep, claimed - have);
        samples.resize(have + static_cast<std::size_t>(want));
        const std::uint64_t read = m_reader.Read(samples.data() + have, want);
        samples.resize(have + static_cast<std::size_t>(read));
        if (read == 0) break;
        if (have == 0 && read == want && claimed > want)
            samples.reserve(static_cast<std::size_t>(std::min(claimed, kReserveLimit)));
    }
    out.channelCount = m_reader.ChannelCount();
    out.sampleRate = m_reader.SampleRate();
    // A stream that ends early (a last page claiming a little more, a data
    // chunk cut short) is the clip it holds, in whole frames.
    if (out.channelCount > 0) samples.resize(samples.size() - samples.size() % out.channelCount);
    return !samples.empty();
}

bool MakeSampleBuffer(const DecodedSamples& decoded, SampleBuffer& buffer) {
    return buffer.LoadFromSamples(decoded.samples.data(), decoded.samples.size(),
                                  decoded.channelCount, decoded.sampleRate);
}

bool MakesBufferQuietly(const DecodedSamples& decoded, bool anotherBufferAlive) {
    return anotherBufferAlive && (decoded.channelCount == 1 || decoded.channelCount == 2);
}

// m_discard is declared before m_previous, so it is constructed before the stream points to it.
QuietAudioErrors::QuietAudioErrors() : m_previous(sf::err().rdbuf(&m_discard)) {}
QuietAudioErrors::~QuietAudioErrors() { sf::err().rdbuf(m_previous); }

void PrepareFileReaders() {
    QuietAudioErrors quiet;
    // Four zero bytes match no reader; the lookup alone fills the table, and deleting the null
    // result is harmless.
    const char none[4] = {};
    delete sf::SoundFileFactory::createReaderFromMemory(none, sizeof none);
}

}  // namespace hx::audio
