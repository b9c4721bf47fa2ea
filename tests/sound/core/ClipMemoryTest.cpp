// A clip whose samples do not fit in the memory left fails to load as a
// broken file does: "Failed to load", the definition kept without it, the
// rest of the load as it would be, on the loading thread and on the decode
// workers alike. Memory runs out here in three ways: a cap on single
// requests that this program's allocation functions enforce; on Linux, 32
// and 64-bit alike, a child process whose address space is bounded a little
// above what it uses; on 32-bit Windows, a load larger than the address space.
// The replacements below pair malloc with free, which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "sound/core/LoadClip.h"
#include "sound/core/LoadReport.h"
#include "sound/core/SoundScripts.h"
#include "support/SoundClientFixture.h"

namespace {
// Requests above this many bytes fail while a test sets it.
std::atomic<std::size_t> g_largestRequest{std::numeric_limits<std::size_t>::max()};
}  // namespace

void* operator new(std::size_t size) {
    if (size <= g_largestRequest.load(std::memory_order_relaxed))
        if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using hxtest::Key;
using hxtest::ListKey;
using hxtest::SoundScript;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A mono 16-bit WAV holding dataBytes of silence: the file is sparse, so it
// costs no disk and reads as fast as the page cache gives zeros.
bool MakeSilentWav(const std::string& path, std::uint32_t dataBytes) {
    std::vector<std::uint8_t> header;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { header.insert(header.end(), t, t + 4); };
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    {
        std::ofstream out(path, std::ios::binary);
        if (!out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size())))
            return false;
    }
    std::error_code ec;
    std::filesystem::resize_file(path, header.size() + dataBytes, ec);
    return !ec;
}

class ClipMemory : public hxtest::SoundClientTest {
protected:
    ClipMemory() : SoundClientTest("clip-memory") {}
    void TearDown() override {
        g_largestRequest = std::numeric_limits<std::size_t>::max();
        SoundClientTest::TearDown();
    }

    // Small clips in each format and one large silent one, named by a
    // script in which the large file is a single clip, one of a list, and a
    // single clip again later.
    void MakeGame(std::uint32_t largeBytes) {
        ASSERT_TRUE(game.Tone("small.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.1, 300}));
        ASSERT_TRUE(game.Tone("small.ogg", {hxtest::AudioFormat::Ogg, 2, 22050, 0.2, 500}));
        ASSERT_TRUE(game.Tone("small.flac", {hxtest::AudioFormat::Flac, 1, 44100, 0.3, 700}));
        ASSERT_TRUE(MakeSilentWav(game.ClipPath("large.wav"), largeBytes));
        game.Write("scripts/sounds.txt", SoundScript()
                                             .Definition("first", Key("clip", "small.wav"))
                                             .Definition("large", Key("clip", "large.wav"))
                                             .Definition("mixed", ListKey("clips", {"large.wav", "small.ogg"}))
                                             .Definition("last", Key("clip", "small.flac"))
                                             .Text());
    }

    // What a load that could not hold the large file must leave.
    void ExpectAllButTheLargeClip() {
        const std::string failed = "Failed to load: " + game.ClipPath("large.wav") + "\n";
        EXPECT_EQ(host().Prints(), (std::vector<std::string>{failed, failed}));
        ASSERT_EQ(Definitions().size(), 4u);
        ASSERT_NE(Named("first").clip, nullptr);
        EXPECT_EQ(Named("first").clip->buffer.SampleCount(), 2205u);
        EXPECT_EQ(Named("large").clip, nullptr);
        ASSERT_EQ(Named("mixed").clips.size(), 1u);
        EXPECT_EQ(Named("mixed").clips[0]->name, "small.ogg");
        EXPECT_EQ(Named("mixed").clips[0]->buffer.ChannelCount(), 2u);
        ASSERT_NE(Named("last").clip, nullptr);
        EXPECT_EQ(Named("last").clip->buffer.SampleCount(), 13230u);
        const hx::SoundBufferCache& cache = hx::g_SoundBufferCache.Get();
        EXPECT_EQ(cache.Size(), 3u);
        EXPECT_EQ(cache.Find(game.ClipPath("large.wav")), nullptr);
        for (const hx::DefinitionRecord& d : report.definitions)
            for (const hx::ClipRecord& clip : d.clips)
                EXPECT_EQ(clip.result.outcome,
                          clip.name == "large.wav" ? hx::ClipOutcome::OutOfMemory : hx::ClipOutcome::Loaded)
                    << d.name << " " << clip.name;
    }

    hx::LoadReport report;
};

// 64 MiB of samples against requests of at most 24 MiB: the decoder's array
// cannot grow to hold them, on a worker or on the loading thread.
TEST_F(ClipMemory, AClipLargerThanTheMemoryLeftFailsToLoadAndTheLoadGoesOn) {
    MakeGame(64u << 20);
    client->AttachLoadReport(&report);
    for (unsigned threads : {0u, 1u, 4u}) {
        hx::g_SoundBufferCache.Construct();
        host().ClearPrints();
        report.Clear();
        g_largestRequest = 24u << 20;
        {
            hx::AddedScripts scripts;
            hx::ScriptWalkOptions options;
            options.keepAttenuations = true;
            const auto symbols = hx::DefinitionKeySymbols::Intern();
            hx::ClipLoader clips(threads);
            hx::WalkSoundScripts(scripts, options, [&](SoundIndex index, hx::KeyValues* node, hx::KeyValues* attn) {
                client->StoreDefinition(index, hx::BuildSoundDefinition(node, attn, symbols, clips));
            });
        }
        g_largestRequest = std::numeric_limits<std::size_t>::max();
        SCOPED_TRACE(threads);
        ExpectAllButTheLargeClip();
    }
    // The client's own load, then once memory is back the file loads: a
    // failure is never cached.
    hx::g_SoundBufferCache.Construct();
    host().ClearPrints();
    g_largestRequest = 24u << 20;
    sound()->LoadScripts(true);
    g_largestRequest = std::numeric_limits<std::size_t>::max();
    ExpectAllButTheLargeClip();
    host().ClearPrints();
    sound()->LoadScripts(true);
    EXPECT_TRUE(host().Prints().empty());
    ASSERT_NE(Named("large").clip, nullptr);
    EXPECT_EQ(Named("large").clip->buffer.SampleCount(), 32u << 20);
}

#if defined(__linux__)
constexpr const char* kChildVariable = "HX_TEST_ADDRESS_LIMIT_CHILD";

// Run by the next test in a process of its own: the address space is bounded
// to what the process uses now plus less than the large file's samples.
TEST_F(ClipMemory, ChildUnderAnAddressSpaceLimit) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by ALoadBeyondTheAddressSpace";
    MakeGame(256u << 20);
    client->AttachLoadReport(&report);
    client->HUD_Init();  // the voices, the device and its mixer first
    host().ClearPrints();
    long usedKiB = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) usedKiB = std::stol(line.substr(7));
    ASSERT_GT(usedKiB, 0);
    const rlimit limit{static_cast<rlim_t>(usedKiB + (96 << 10)) << 10, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    sound()->LoadScripts(true);
    ExpectAllButTheLargeClip();
    // And the process goes on: sounds play.
    client->PlaySound("last", 0, 0, 0, 0, false);
    int playing = 0;
    for (int slot = 0; slot < client->Voices().Size(); ++slot) playing += client->Voices().At(slot).IsPlaying();
    EXPECT_EQ(playing, 1);
}

TEST_F(ClipMemory, ALoadBeyondTheAddressSpaceFailsOnlyItsLargeClip) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = game.Path() + "/child.log";
    const std::string command = std::string(kChildVariable) + "=1 '" + self +
                                "' --gtest_filter=ClipMemory.ChildUnderAnAddressSpaceLimit > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}
#elif defined(_WIN32)
// A 32-bit Windows process has 2 GiB of address space (4 GiB when large-
// address aware): 3.5 GiB of samples cannot be held in it by any means.
TEST_F(ClipMemory, ALoadBeyondTheAddressSpaceFailsOnlyItsLargeClip) {
    if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit address space holds it";
    MakeGame(0xE0000000u);
    client->AttachLoadReport(&report);
    sound()->LoadScripts(true);
    ExpectAllButTheLargeClip();
    std::filesystem::remove(game.ClipPath("large.wav"));
}
#endif

}  // namespace
