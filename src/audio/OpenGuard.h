// Files on which the audio library's readers end the process instead of
// failing: every open of a file by the audio library asks this first.
// - WAV: its reader takes the sample size from the format chunk and divides
//   a data chunk's size by it; a data chunk met before any format chunk
//   leaves the size at 0, and the process dies of a division by zero.
// - FLAC: its reader converts 8, 16, 24 and 32-bit samples and asserts on
//   any other size (the distribution builds it with assertions: abort).
#pragma once

namespace hx::audio {

// False only for a RIFF WAVE file whose chunks, walked as the audio library
// walks them, reach "data" before "fmt ", and for a FLAC stream whose
// stream information gives samples of another size than 8, 16, 24 or 32 bits.
bool AudioLibraryMayOpen(const char* path);

}  // namespace hx::audio
