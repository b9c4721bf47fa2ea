// Reading what OpenAL Soft's wave writer recorded: 32-bit float PCM (plain or
// WAVE_FORMAT_EXTENSIBLE), interleaved. A file whose device is still open has
// 0xFFFFFFFF sizes; its data is then read as far as the file goes.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace hxtest {

class WaveCapture {
public:
    // Empty on success, otherwise what is wrong with the file.
    std::string Read(const std::string& path);

    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    std::size_t Frames() const { return channels_ ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
    float Sample(std::size_t frame, int channel) const {
        return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
    }

    // Root mean square of one channel over frames [begin, end).
    double Rms(int channel, std::size_t begin, std::size_t end) const;

    // Stretches of sound: frames where some channel's peak within a window of
    // the given length exceeds threshold, joined across gaps shorter than
    // minGap frames. Each is [begin, end).
    std::vector<std::pair<std::size_t, std::size_t>> Regions(float threshold, std::size_t window,
                                                             std::size_t minGap) const;

private:
    int channels_ = 0;
    int rate_ = 0;
    std::vector<float> samples_;
};

}  // namespace hxtest
