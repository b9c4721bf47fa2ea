// The audio library's WAV reader takes its sample size from the format chunk
// and divides a data chunk's size by it; a data chunk met before any format
// chunk leaves the size at 0, and the process dies of a division by zero.
// Every open of a file by the audio library asks this first.
#pragma once

namespace hx::audio {

// False only for a RIFF WAVE file whose chunks, walked as the audio library
// walks them, reach "data" before "fmt ".
bool AudioLibraryMayOpen(const char* path);

}  // namespace hx::audio
