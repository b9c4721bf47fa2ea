#include "support/AudioFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace hxtest {
namespace {

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "audio fixture: command failed: %s\n", command.c_str());
    return false;
}

void MakeParent(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

}  // namespace

bool MakeTone(const std::string& path, const Tone& tone) {
    MakeParent(path);
    std::string wav = tone.format == AudioFormat::Wav
                          ? path
                          : path + ".tmp" + std::to_string(getpid()) + ".wav";
    // The path goes in as a string of its own: a fixed buffer cut long paths
    // before "synth", and sox then wrote silence without end.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "-r %d -b 16 -c %d", tone.rate, tone.channels);
    char synth[96];
    std::snprintf(synth, sizeof synth, " synth %.6f sine %.3f", tone.seconds, tone.frequency);
    // The type is named, so the file name needs no extension.
    if (!Run(std::string("sox -q -n ") + numbers + " -t wav " + Quoted(wav) + synth + " 2>/dev/null"))
        return false;
    bool ok = true;
    if (tone.format == AudioFormat::Flac)
        ok = Run("flac -s -f -o " + Quoted(path) + " " + Quoted(wav));
    else if (tone.format == AudioFormat::Ogg)
        ok = Run("oggenc -Q -o " + Quoted(path) + " " + Quoted(wav));
    if (wav != path) std::filesystem::remove(wav);
    return ok;
}

bool MakeTruncated(const std::string& source, const std::string& path, std::size_t bytes) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > bytes) data.resize(bytes);
    MakeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

bool MakeCorrupt(const std::string& path) {
    MakeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const char header[] = "RIFF\x24\x08\x00\x00WAVEfmt ";
    out.write(header, sizeof header - 1);
    for (int i = 0; i < 512; ++i) out.put(static_cast<char>((i * 37 + 11) & 0xFF));
    return static_cast<bool>(out);
}

}  // namespace hxtest
