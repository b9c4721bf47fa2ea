// Encoders for the tone maker where the Linux programs it runs elsewhere
// (flac, oggenc, sox) cannot: the Windows tree, whose tests run under wine.
// FLAC and Ogg Vorbis go through libFLAC and libvorbisenc in process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hxtest {

// Interleaved 16-bit samples to a file; false (with a message on stderr)
// when the encoder or the file refuses them.
bool EncodeFlac(const std::string& path, const std::vector<std::int16_t>& samples, int channels, int rate);
bool EncodeOggVorbis(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
                     int rate);

// No MP3 encoder runs there: an MPEG-1 Layer III stream of silent frames as
// long as the samples. The library opens no MP3, so what the tests need is a
// well-formed stream, not the tone in it.
bool WriteSilentMp3(const std::string& path, std::size_t frames, int rate);

}  // namespace hxtest
