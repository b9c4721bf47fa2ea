// Naming the encoding of a clip file that the audio library refused, from
// its header: the library's own message ("invalid or unsupported file")
// does not say which encoding, channel count or sample size it met.
#pragma once

#include <string>

namespace hxhost {

// What the audio library reads, as one phrase.
extern const char* const kReadableEncodings;

// The encoding the file's header names when it is one the audio library
// does not read ("mu-law WAV", "WAV with 3 channels", "Ogg Opus", ...);
// "" when the header names a readable encoding, or none this recognises.
std::string UnreadableEncoding(const std::string& path);

}  // namespace hxhost
