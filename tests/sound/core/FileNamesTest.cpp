// Files by the names scripts give: non-ASCII names in UTF-8 for the scripts
// the host's file system module opens and for the clips and music the library
// opens itself, and a script path past Windows' plain 260-character form (the
// library cuts clip paths at 255 bytes, so clips never reach it). The console
// names a file by the bytes it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/MusicStream.h"
#include "audio/SampleBuffer.h"
#include "support/SoundClientFixture.h"

namespace {

namespace fs = std::filesystem;

// UTF-8 text as a path: std::filesystem would read a narrow string in the
// process's code page on Windows.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

bool Put(const std::string& utf8, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(PathOf(utf8).parent_path(), ec);
    std::ofstream out(PathOf(utf8), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string Read(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileNames : public hxtest::SoundClientTest {
protected:
    FileNames() : SoundClientTest("file-names") {}
};

TEST_F(FileNames, ScriptsClipsAndMusicLoadByNonAsciiAndLongNames) {
    ASSERT_TRUE(game.Tone("tone.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
    const std::string tone = Read(game.ClipPath("tone.wav"));
    ASSERT_FALSE(tone.empty());
    struct Case {
        const char* why;
        std::string folder, clip;
        bool clipWithinCut;
    };
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    for (const Case& c : {Case{"Cyrillic clip", "mod", "голос/речь.wav", true},
                          Case{"accented and Cyrillic folder, accented clip", "Мой мод (Café)", "voice/héllo 1.wav", true},
                          Case{"a script path past 260 characters", deep, "t.wav", false}}) {
        SCOPED_TRACE(c.why);
        const std::string dir = game.Path() + "/" + c.folder;
        ASSERT_TRUE(Put(dir + "/sound/" + c.clip, tone));
        ASSERT_TRUE(Put(dir + "/scripts/sounds.txt", hxtest::SoundScript()
                                                         .Definition("talk", hxtest::Key("clip", c.clip))
                                                         .Definition("none", hxtest::Key("clip", "nöne/ни.wav"))
                                                         .Text()));
        host().SetGameDirectory(dir);
        client = std::make_unique<hx::CSoundSystemClient>();
        host().ClearPrints();
        client->LoadScripts(false);

        ASSERT_EQ(Definitions().size(), 2u);
        if (!c.clipWithinCut) continue;
        const hx::SoundDefinition& talk = Named("talk");
        ASSERT_NE(talk.clip, nullptr);
        EXPECT_EQ(talk.clip->buffer.SampleRate(), 22050u);
        EXPECT_GT(talk.clip->buffer.SampleCount(), 0u);
        EXPECT_EQ(host().Prints(), std::vector<std::string>{"Failed to load: " + dir + "/sound/nöne/ни.wav\n"});

        const std::string clip = dir + "/sound/" + c.clip, none = dir + "/sound/nöne/ни.wav";
        hx::audio::MusicStream music;
        EXPECT_TRUE(music.OpenFromFile(clip.c_str()));
        EXPECT_FALSE(music.OpenFromFile(none.c_str()));
        hx::audio::SampleBuffer buffer;
        EXPECT_TRUE(buffer.LoadFromFile(clip.c_str()));
        EXPECT_EQ(buffer.SampleCount(), talk.clip->buffer.SampleCount());
        EXPECT_FALSE(buffer.LoadFromFile(none.c_str()));
    }
}

}  // namespace
