// The client's definitions as the script loader builds them: every key's
// reading and default, the three clip groups, and the numbering the client
// stores them under.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "support/SoundClientFixture.h"

namespace {

using hxtest::Key;
using hxtest::ListKey;
using hxtest::SoundScript;

// Drives the real script loader end to end: a test builds script text with SoundScript, has it
// loaded, then inspects the stored hx::SoundDefinition objects by number through At, by name
// through Named, or through the client's own GetSoundIndex. The sound files named by those scripts
// are generated in the game directory first, because clips are opened while the definitions load.
// Failed clips show up as lines in host().Prints(), so some tests compare that output as well.
// State carries over from one load to the next within a test, and several tests depend on which
// definitions a later load replaces or leaves.
class SoundDefinitions : public hxtest::SoundClientTest {
protected:
    SoundDefinitions() : SoundClientTest("sound-definitions") {}
    // The base SetUp runs first because game is used right after it. The tone written here is the
    // clip a definition falls back to when it names no near clip, so without it such definitions
    // would have no clip. ASSERT rather than EXPECT keeps a test body from running without the
    // file.
    void SetUp() override {
        SoundClientTest::SetUp();
        ASSERT_TRUE(game.Tone("misc/talk.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 300}));
    }
    // The whole line printed for a clip that fails, with its full path and newline, since the
    // tests compare the prints exactly.
    std::string FailedToLoad(const std::string& clip) const {
        return "Failed to load: " + game.ClipPath(clip) + "\n";
    }
};

TEST_F(SoundDefinitions, AnEmptyDefinitionGetsEveryDefault) {
    // Two ways to give no keys: an empty block, and a plain value where a block would stand. Both
    // must be stored, and with the same defaults.
    Load(SoundScript().Definition("empty").PlainDefinition("plain", "value").Text());
    ASSERT_EQ(Definitions().size(), 2u);
    for (SoundIndex index : {0u, 1u}) {
        const hx::SoundDefinition& d = At(index);
        EXPECT_EQ(d.name, index == 0 ? "empty" : "plain");
        EXPECT_EQ(d.channel, 0);
        EXPECT_FLOAT_EQ(d.attn, 0.8f);
        EXPECT_EQ(d.vol, 1.0f);
        EXPECT_EQ(d.vol_var, 1.0f);
        EXPECT_EQ(d.pitch_min, 1.0f);
        EXPECT_EQ(d.pitch_max, 1.0f);
        EXPECT_FALSE(d.playlooped);
        EXPECT_EQ(d.maxDistance, FLT_MAX);
        EXPECT_EQ(d.blend, "");
        // ASSERT, because the next two lines dereference the clip. The sample rate shows that the
        // file was really decoded, not just named.
        ASSERT_NE(d.clip, nullptr);
        EXPECT_EQ(d.clip->name, "misc/talk.wav");
        EXPECT_EQ(d.clip->buffer.SampleRate(), 22050u);
        EXPECT_TRUE(d.clips.empty());
        EXPECT_EQ(d.clip_local, nullptr);
        EXPECT_TRUE(d.clips_local.empty());
        EXPECT_EQ(d.clip_far, nullptr);
        EXPECT_TRUE(d.clips_far.empty());
    }
    // Falling back to the default clip is silent as long as that file loads.
    EXPECT_TRUE(host().Prints().empty());
}

TEST_F(SoundDefinitions, AttenuationByNameOrByNumber) {
    // The value is first looked up as an entry name and otherwise read as a number. "2.5" matches
    // no entry and stays 2.5, while "1.25" becomes the text "1.250000", which is an entry here and
    // gives 0.7. A negative entry does not count as a match, so "ATTN_NEG" is then read as a
    // number. An entry called UNSET replaces the built-in 0.8 for definitions without the key.
    Load(SoundScript()
             .Attenuation("ATTN_HALF", "0.5")
             .Attenuation("ATTN_NEG", "-1")
             .Attenuation("UNSET", "0.3")
             .Attenuation("1.250000", "0.7")
             .Definition("byName", Key("attn", "attn_half"))  // names ignore letter case
             .Definition("negativeEntry", Key("attn", "ATTN_NEG"))
             .Definition("number", Key("attn", "2.5"))
             .Definition("numberSpelledLikeAnEntry", Key("attn", "1.25"))
             .Definition("absentUsesUnset")
             .Definition("integer", Key("attn", "3"))
             .Text());
    EXPECT_FLOAT_EQ(Named("byName").attn, 0.5f);
    EXPECT_FLOAT_EQ(Named("negativeEntry").attn, 0.0f);  // its own text reads as 0
    EXPECT_FLOAT_EQ(Named("number").attn, 2.5f);
    EXPECT_FLOAT_EQ(Named("numberSpelledLikeAnEntry").attn, 0.7f);  // 1.25 reads back as 1.250000
    EXPECT_FLOAT_EQ(Named("absentUsesUnset").attn, 0.3f);
    EXPECT_FLOAT_EQ(Named("integer").attn, 3.0f);
}

TEST_F(SoundDefinitions, WithoutAMainScriptAttenuationsAreTheDefinitionsOwn) {
    // An added script's own attenuations are never read.
    game.Write("scripts/added.txt", SoundScript()
                                        .Attenuation("ATTN_HALF", "0.5")
                                        .Definition("absent")
                                        .Definition("named", Key("attn", "ATTN_HALF"))
                                        .Definition("number", Key("attn", "0.6"))
                                        .Text());
    // The script has to be added before LoadScripts, which is what reads it. No main script has
    // been written in this test.
    sound()->AddScript("scripts/added.txt");
    sound()->LoadScripts(false);
    ASSERT_EQ(Definitions().size(), 3u);
    // With no table to consult, a missing key gives the built-in 0.8, the name "ATTN_HALF" reads
    // as the number 0, and "0.6" is taken as it is.
    EXPECT_FLOAT_EQ(At(0).attn, 0.8f);
    EXPECT_FLOAT_EQ(At(1).attn, 0.0f);
    EXPECT_FLOAT_EQ(At(2).attn, 0.6f);
}

TEST_F(SoundDefinitions, AddedScriptsUseTheMainScriptsAttenuations) {
    game.Write("scripts/added.txt", SoundScript()
                                        .Attenuation("ATTN_X", "0.1")
                                        .Definition("fromMain", Key("attn", "ATTN_X"))
                                        .Text());
    sound()->AddScript("scripts/added.txt");
    // The main script holds no definitions, so number 0 is the added script's first one. Both
    // scripts define ATTN_X, and 0.25 rather than 0.1 shows whose entry was used.
    Load(SoundScript().Attenuation("ATTN_X", "0.25").Text());
    EXPECT_FLOAT_EQ(At(0).attn, 0.25f);
}

TEST_F(SoundDefinitions, PitchVolumeLoopingDistanceBlendAndChannel) {
    // Each row gives the keys and the four values they must produce. Pitches that are too high
    // (2.5 and 3) fall back to 1 instead of being clamped, yet -1 is kept. "pitch" sets both ends
    // and beats "pitch_min"; "pitch_max" counts only beside "pitch_min", and a minimum above the
    // maximum is not swapped. Volume is clamped to 0..1, and vol_var copies the clamped volume
    // unless given: "vol" -2 yields 0 and 0. A given vol_var is clamped on its own, so 3 becomes 1
    // even when vol is 0.4.
    struct Case {
        const char* keys;
        float pitchMin, pitchMax, vol, volVar;
    } cases[] = {
        {"\"pitch\" \"3\"", 1.0f, 1.0f, 1.0f, 1.0f},
        {"\"pitch_min\" \"0.5\" \"pitch_max\" \"2.5\"", 0.5f, 1.0f, 1.0f, 1.0f},
        {"\"pitch_min\" \"0.5\" \"pitch\" \"1.5\"", 1.5f, 1.5f, 1.0f, 1.0f},
        {"\"pitch_max\" \"0.5\"", 1.0f, 1.0f, 1.0f, 1.0f},
        {"\"pitch_min\" \"1.8\" \"pitch_max\" \"0.6\"", 1.8f, 0.6f, 1.0f, 1.0f},
        {"\"pitch\" \"-1\"", -1.0f, -1.0f, 1.0f, 1.0f},
        {"\"vol\" \"1.7\"", 1.0f, 1.0f, 1.0f, 1.0f},
        {"\"vol\" \"-2\"", 1.0f, 1.0f, 0.0f, 0.0f},
        {"\"vol\" \"0.4\"", 1.0f, 1.0f, 0.4f, 0.4f},
        {"\"vol\" \"0.4\" \"vol_var\" \"3\"", 1.0f, 1.0f, 0.4f, 1.0f},
        {"\"vol_var\" \"-0.5\"", 1.0f, 1.0f, 1.0f, 0.0f},
    };
    SoundScript script;
    // The pointer difference is the row's index, so the names run case0, case1 and so on, and
    // definition i belongs to row i.
    for (const Case& c : cases) script.Definition("case" + std::to_string(&c - cases), c.keys);
    Load(script.Text());
    ASSERT_EQ(Definitions().size(), std::size(cases));
    for (SoundIndex i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].keys);
        EXPECT_FLOAT_EQ(At(i).pitch_min, cases[i].pitchMin);
        EXPECT_FLOAT_EQ(At(i).pitch_max, cases[i].pitchMax);
        EXPECT_FLOAT_EQ(At(i).vol, cases[i].vol);
        EXPECT_FLOAT_EQ(At(i).vol_var, cases[i].volVar);
    }

    // This load replaces numbers 0 to 5 only. The later rows of the first load stay behind, which
    // is why the total is not checked again here.
    Load(SoundScript()
             .Definition("loopText", Key("playlooped", "1x") + Key("channel", "CHAN_ITEM"))
             .Definition("loopInt", Key("playlooped", "1") + Key("channel", "chan_item"))
             .Definition("loopFloat", Key("playlooped", "1.9") + Key("channel", "CHAN_BOT"))
             .Definition("loopYes", Key("playlooped", "yes") + Key("channel", "7"))
             .Definition("loopSmall", Key("playlooped", "0.4") +
                                          Key("channel", "CHAN_NETWORKVOICE_END") +
                                          Key("maxDistance", "-3") + Key("blend", "other"))
             .Definition("far", Key("maxDistance", "500") + Key("channel", "CHAN_NETWORKVOICE_BASE"))
             .Text());
    // Looping follows the value read as a whole number: "1x" and "1.9" give 1 and loop, "0.4" and
    // "yes" give 0 and do not. Channel names must match in exact case, so "chan_item" falls back
    // to 0, and so does the bare number "7", although 7 is a valid result for
    // CHAN_NETWORKVOICE_BASE.
    const struct {
        bool looped;
        int channel;
    } expected[] = {{true, 3}, {true, 0}, {true, 501}, {false, 0}, {false, 500}, {false, 7}};
    for (SoundIndex i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(At(i).name);
        EXPECT_EQ(At(i).playlooped, expected[i].looped);
        EXPECT_EQ(At(i).channel, expected[i].channel);
    }
    // The distance is stored as written, negative values included.
    EXPECT_EQ(At(4).maxDistance, -3.0f);
    EXPECT_EQ(At(4).blend, "other");
    EXPECT_EQ(At(5).maxDistance, 500.0f);
    EXPECT_EQ(At(5).blend, "");
}

TEST_F(SoundDefinitions, ClipGroups) {
    // The three files differ in format and sample rate, and one has two channels, so the buffer
    // checks below can tell which file was decoded.
    ASSERT_TRUE(game.Tone("a.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.05, 500}));
    ASSERT_TRUE(game.Tone("b.ogg", {hxtest::AudioFormat::Ogg, 2, 44100, 0.05, 600}));
    ASSERT_TRUE(game.Tone("c.flac", {hxtest::AudioFormat::Flac, 1, 11025, 0.05, 700}));
    Load(SoundScript()
             .Definition("list", ListKey("clips", {"a.wav", "missing.wav", "c.flac"}) + Key("clip", "b.ogg"))
             .Definition("single", Key("clip", "b.ogg"))
             .Definition("emptyList", "\"clips\" { }")
             .Definition("local", ListKey("clips_local", {"c.flac", "a.wav"}) + Key("clip_far", "b.ogg"))
             .Definition("singles", Key("clip_local", "a.wav") + ListKey("clips_far", {"b.ogg"}))
             .Definition("emptyName", Key("clip", ""))
             .Text());
    // The failures appear in definition order, and nothing else may be printed.
    EXPECT_EQ(host().Prints(),
              (std::vector<std::string>{FailedToLoad("missing.wav"), FailedToLoad("")}));

    const hx::SoundDefinition& list = At(0);
    // The missing file is dropped without leaving a gap, so c.flac moves from third place in the
    // script to index 1.
    ASSERT_EQ(list.clips.size(), 2u);
    EXPECT_EQ(list.clips[0]->name, "a.wav");
    EXPECT_EQ(list.clips[1]->name, "c.flac");
    EXPECT_EQ(list.clips[1]->buffer.SampleRate(), 11025u);
    EXPECT_EQ(list.clip, nullptr);  // a list wins over "clip"

    const hx::SoundDefinition& single = At(1);
    ASSERT_NE(single.clip, nullptr);
    EXPECT_EQ(single.clip->name, "b.ogg");
    EXPECT_EQ(single.clip->buffer.ChannelCount(), 2u);
    EXPECT_TRUE(single.clips.empty());
    EXPECT_EQ(single.clip_local, nullptr);  // no default for local and far
    EXPECT_EQ(single.clip_far, nullptr);

    EXPECT_EQ(At(2).clip, nullptr);  // an empty list: no near clip, not even the default
    EXPECT_TRUE(At(2).clips.empty());

    const hx::SoundDefinition& local = At(3);
    ASSERT_EQ(local.clips_local.size(), 2u);
    EXPECT_EQ(local.clips_local[0]->name, "c.flac");
    EXPECT_EQ(local.clips_local[1]->name, "a.wav");
    ASSERT_NE(local.clip_far, nullptr);
    EXPECT_EQ(local.clip_far->name, "b.ogg");
    // Filling the local and far groups does not count as a near clip, so the default is still
    // loaded.
    ASSERT_NE(local.clip, nullptr);
    EXPECT_EQ(local.clip->name, "misc/talk.wav");

    const hx::SoundDefinition& singles = At(4);
    ASSERT_NE(singles.clip_local, nullptr);
    EXPECT_EQ(singles.clip_local->name, "a.wav");
    // A list with one entry stays a list; it is not turned into the single clip.
    ASSERT_EQ(singles.clips_far.size(), 1u);
    EXPECT_EQ(singles.clip_far, nullptr);

    EXPECT_EQ(At(5).clip, nullptr);  // failed, still stored
}

TEST_F(SoundDefinitions, FilesTheAudioLibraryCannotReadFail) {
    ASSERT_TRUE(game.Tone("whole.wav", {hxtest::AudioFormat::Wav, 1, 22050, 0.5, 440}));
    ASSERT_TRUE(game.Tone("whole.ogg", {hxtest::AudioFormat::Ogg, 1, 22050, 0.5, 440}));
    // The damaged copies are made from the whole files, which must exist by then.
    ASSERT_TRUE(hxtest::MakeTruncated(game.ClipPath("whole.wav"), game.ClipPath("cut.wav"), 2000));
    ASSERT_TRUE(hxtest::MakeTruncated(game.ClipPath("whole.ogg"), game.ClipPath("cut.ogg"), 60));
    ASSERT_TRUE(hxtest::MakeCorrupt(game.ClipPath("corrupt.wav")));
    game.Write("sound/text.wav", "not audio at all\n");
    // The good file comes last to show that failures before it do not end the list.
    Load(SoundScript()
             .Definition("clips", ListKey("clips", {"cut.wav", "cut.ogg", "corrupt.wav", "text.wav",
                                                    "whole.wav"}))
             .Text());
    // cut.wav is absent from the failures because a shortened WAV still loads; the Ogg file cut to
    // 60 bytes does not.
    EXPECT_EQ(host().Prints(),
              (std::vector<std::string>{FailedToLoad("cut.ogg"), FailedToLoad("corrupt.wav"),
                                        FailedToLoad("text.wav")}));
    // A WAV cut inside its data is the samples before the cut.
    ASSERT_EQ(At(0).clips.size(), 2u);
    EXPECT_EQ(At(0).clips[0]->name, "cut.wav");
    // 2000 bytes minus the 44-byte header leaves 1956 bytes, which at two bytes per mono sample is
    // 978 samples.
    EXPECT_EQ(At(0).clips[0]->buffer.SampleCount(), (2000u - 44u) / 2u);
    EXPECT_EQ(At(0).clips[1]->name, "whole.wav");
}

TEST_F(SoundDefinitions, TheClientKeepsADefinitionUnderEveryNumber) {
    // The repeated name gets its own number instead of overwriting the first. A lookup by name
    // returns the lowest number, so the second "a" can be reached only by number.
    Load(SoundScript().Definition("a", Key("vol", "0.1")).Definition("b").Definition("a", Key("vol", "0.3")).Text());
    ASSERT_EQ(Definitions().size(), 3u);
    EXPECT_EQ(At(0).name, "a");
    EXPECT_EQ(At(1).name, "b");
    EXPECT_EQ(At(2).name, "a");
    EXPECT_FLOAT_EQ(At(2).vol, 0.3f);
    EXPECT_EQ(sound()->GetSoundIndex("a"), 0u);

    // A forced load discards the old definitions first, so numbers 1 and 2 disappear though the
    // new script fills only number 0.
    game.Write("scripts/sounds.txt", SoundScript().Definition("B").Text());
    sound()->LoadScripts(true);
    ASSERT_EQ(Definitions().size(), 1u);
    EXPECT_EQ(At(0).name, "B");
    EXPECT_EQ(sound()->GetSoundIndex("b"), 0u);
    EXPECT_EQ(sound()->GetSoundIndex("a"), SOUND_INDEX_INVALID);
}

// A forced reload replaces the definitions number by number: lookups stay
// exact when the names stay, move when they change, and go with a script
// that no longer loads.
TEST_F(SoundDefinitions, AForcedReloadLeavesOnlyTheNewDefinitionsToLookUp) {
    Load(SoundScript().Definition("x").Definition("y").Definition("x").Text());
    // Reloading the unchanged script must give three definitions again, not six.
    sound()->LoadScripts(true);
    ASSERT_EQ(Definitions().size(), 3u);
    EXPECT_EQ(sound()->GetSoundIndex("X"), 0u);
    EXPECT_EQ(sound()->GetSoundIndex("y"), 1u);

    // "Y" and "y" are stored separately but are the same name to a lookup, which returns the lower
    // number. The lowest "x" moves from 0 to 2.
    game.Write("scripts/sounds.txt",
               SoundScript().Definition("Y").Definition("y").Definition("x").Definition("z").Text());
    sound()->LoadScripts(true);
    ASSERT_EQ(Definitions().size(), 4u);
    EXPECT_EQ(At(0).name, "Y");
    EXPECT_EQ(sound()->GetSoundIndex("y"), 0u);
    EXPECT_EQ(sound()->GetSoundIndex("x"), 2u);
    EXPECT_EQ(sound()->GetSoundIndex("z"), 3u);

    // This script no longer loads, and the forced reload has already dropped the previous
    // definitions, so nothing remains.
    game.Write("scripts/sounds.txt", SoundScript().WithoutSoundDefs().Text());
    sound()->LoadScripts(true);
    EXPECT_TRUE(Definitions().empty());
    EXPECT_EQ(sound()->GetSoundIndex("y"), SOUND_INDEX_INVALID);
}

TEST_F(SoundDefinitions, LookupFollowsDefinitionsReplacedByAnUnforcedLoad) {
    Load(SoundScript().Definition("x").Definition("y").Definition("x").Text());
    // Asking before the next load matters: the answer 0 must not survive once number 0 holds
    // another name.
    EXPECT_EQ(sound()->GetSoundIndex("X"), 0u);
    // 0 now holds y: the lowest x is 2, the lowest y 0.
    Load(SoundScript().Definition("y").Text());
    EXPECT_EQ(sound()->GetSoundIndex("x"), 2u);
    EXPECT_EQ(sound()->GetSoundIndex("y"), 0u);
    sound()->Shutdown();  // not initialised: nothing to do
    EXPECT_EQ(sound()->GetSoundIndex("y"), 0u);
    sound()->Init();
    sound()->Shutdown();  // destroys every definition
    EXPECT_TRUE(Definitions().empty());
    EXPECT_EQ(sound()->GetSoundIndex("y"), SOUND_INDEX_INVALID);
    // Loading works again after the shutdown and numbers from 0, with no trace of the earlier
    // names.
    Load(SoundScript().Definition("z").Definition("y").Text());
    EXPECT_EQ(sound()->GetSoundIndex("y"), 1u);
    EXPECT_EQ(sound()->GetSoundIndex("x"), SOUND_INDEX_INVALID);
}

}  // namespace
