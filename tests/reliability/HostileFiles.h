// Broken audio files made from good ones: cut short, emptied, filled with
// junk after a valid start, or with a header that claims far more than the
// file holds. Each kind is named by the file it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessFigures.h"

namespace reliability {

struct HostileFile {
    std::string relative;  // path under the game directory
    std::string what;      // for failure messages
};

// Writes bytes at path, creating its directories.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// A good mono tone of the format given by the extension (wav, ogg, flac).
bool MakeGoodClip(const std::string& path, double seconds = 1.0);

// Under folder (relative to gameDir, e.g. "sound" or "sound/music") writes
// files named <kind>-<format>.<format> (zero-ogg.ogg, data-cut-wav.wav, ...),
// for each of WAV, Ogg Vorbis and FLAC: zero-length, cut inside the header,
// cut in the middle of the data, junk after the format's signature; then a
// WAV whose data size, a WAV whose sample rate, and a FLAC
// whose sample count claim gigabytes; and a directory named like a clip.
// Returns what it wrote; empty when a tool failed.
std::vector<HostileFile> MakeHostileFiles(const std::string& gameDir, const std::string& folder);

}  // namespace reliability
