// One measured step of make bench-corpus, in a process of its own so that its
// peak memory is its own:
//   hx_corpus_load load GAME      the client's forced LoadScripts of GAME, as a game loads it
//   hx_corpus_load floor GAME N   every file under GAME/sound decoded by the audio library's
//                                 own reader on N threads, nothing kept (the parallel floor)
// Each prints one line of name=value figures; memory in bytes, time in seconds.
#include <SFML/Audio/InputSoundFile.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSoundGame.h"
#include "audio/ClipDecoder.h"
#include "sound/core/ClipDecodeAhead.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// From /proc/self/status: VmRSS (now) or VmHWM (the most so far), in bytes.
long long StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
    return -1;
}

std::vector<std::string> ClipFiles(const std::string& game) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(game + "/sound"))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int Load(const std::string& game) {
    hxbench::BenchSoundGame bench;
    bench.gameDir = game;
    if (!bench.Start(HX_BENCH_FILESYSTEM_PATH)) {
        std::fprintf(stderr, "hx_corpus_load: the host's file system did not load\n");
        return 1;
    }
    const long long before = StatusBytes("VmRSS:");
    const auto start = Clock::now();
    bench.client->LoadScripts(true);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long long peak = StatusBytes("VmHWM:"), steady = StatusBytes("VmRSS:");
    unsigned long long decodedBytes = 0;
    std::size_t loaded = 0, files = 0;
    const hx::SoundBufferCache& cache = hx::g_SoundBufferCache.Get();
    for (const std::string& path : ClipFiles(game)) {
        ++files;
        if (const hx::audio::SampleBuffer* buffer = cache.Find(path)) {
            ++loaded;
            decodedBytes += buffer->SampleCount() * sizeof(std::int16_t);
        }
    }
    std::printf("seconds=%.3f files=%zu loaded=%zu decoded_bytes=%llu rss_before=%lld peak_rss=%lld steady_rss=%lld "
                "workers=%u\n",
                seconds, files, loaded, decodedBytes, before, peak, steady, hx::DecodeThreadsForThisMachine());
    return 0;
}

int Floor(const std::string& game, unsigned threads) {
    const std::vector<std::string> files = ClipFiles(game);
    hx::audio::PrepareFileReaders();
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned long long> samples{0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();) {
                sf::InputSoundFile file;
                if (!file.openFromFile(files[i])) continue;
                // As the audio library's own load: one array of the claimed size.
                std::vector<std::int16_t> decoded(static_cast<std::size_t>(file.getSampleCount()));
                samples += file.read(decoded.data(), decoded.size());
            }
        });
    for (std::thread& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("seconds=%.3f files=%zu decoded_bytes=%llu threads=%u peak_rss=%lld\n", seconds, files.size(),
                samples.load() * 2, threads, StatusBytes("VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "load" && argc == 3) return Load(argv[2]);
    if (mode == "floor" && argc == 4) return Floor(argv[2], static_cast<unsigned>(std::max(1, std::atoi(argv[3]))));
    std::fprintf(stderr, "usage: hx_corpus_load load GAME | floor GAME THREADS\n");
    return 2;
}
