/*
 * Builds a pseudo-random sound script and its JSON twin side by side, for timing parsers on the
 * same content. Generate draws the values and passes them to a Writer, which appends to both texts
 * at once and records the key names. The seed is fixed, so repeated runs give the same text. The
 * two accessors at the end build their variant, with or without clips, on first use and keep it.
 */
#include "SoundScriptCorpus.h"

#include <cstdio>
#include <random>

namespace hxbench {
namespace {

constexpr int kClipFiles = 200;
constexpr int kCommentEvery = 25;

// Generate indexes these three arrays with the literals 7, 8 and 5, their lengths. Dropping an
// entry without changing the literals would read past the end.
const char* const kFolders[] = {"weapons", "ambience", "player", "npc", "items", "doors", "physics"};
const char* const kActions[] = {"fire", "reload", "step", "impact", "open", "close", "loop", "idle"};
const char* const kChannels[] = {"CHAN_AUTO", "CHAN_WEAPON", "CHAN_VOICE", "CHAN_ITEM", "CHAN_BODY"};

struct Attenuation {
    const char* name;
    const char* value;
};
const Attenuation kAttenuations[] = {
    {"ATTN_NONE", "0"}, {"ATTN_NORM", "0.8"}, {"ATTN_IDLE", "2"}, {"ATTN_STATIC", "1.25"}};

// Writes one key and value on both sides: quoted in the script, a JSON
// string or number (number true) in the JSON.
struct Writer {
    SoundScriptCorpus& c;
    bool firstInBlock = true;

    void Indent(int depth) {
        c.script.append(static_cast<std::size_t>(depth), '\t');
        c.json.append(static_cast<std::size_t>(depth), '\t');
    }
    // Runs after Indent, so the comma leads the line it belongs to: a second key at depth 2 starts
    // with two tabs, then a comma, then the key.
    void Separator() {
        if (!firstInBlock) c.json += ",";
        firstInBlock = false;
    }
    // Nothing is escaped, so key and value must hold no quotes or backslashes. With number true
    // the value goes into the JSON bare and must be a valid JSON number.
    void Value(int depth, const std::string& key, const std::string& value, bool number) {
        Indent(depth);
        Separator();
        c.script += "\"" + key + "\"\t\"" + value + "\"\n";
        c.json += "\"" + key + "\":\t" + (number ? value : "\"" + value + "\"") + "\n";
        c.names.push_back(key);
    }
    void Open(int depth, const std::string& key) {
        Indent(depth);
        Separator();
        c.script += "\"" + key + "\"\n";
        c.json += "\"" + key + "\":\n";
        Indent(depth);
        c.script += "{\n";
        c.json += "{\n";
        c.names.push_back(key);
        firstInBlock = true;
    }
    void Close(int depth) {
        Indent(depth);
        c.script += "}\n";
        c.json += "}\n";
        firstInBlock = false;
    }
    // Leaves firstInBlock alone, so a comment ahead of a block's first key does not cause a stray
    // comma.
    void Comment(int depth, const std::string& text) {
        Indent(depth);
        c.script += "// " + text + "\n";
        c.json += "// " + text + "\n";
    }
};

SoundScriptCorpus Generate(bool withClips) {
    SoundScriptCorpus c;
    c.script.reserve(5 << 20);
    c.json.reserve(5 << 20);
    std::mt19937 random(1234);
    // Gives 0 to n - 1. The draws form one sequence, so adding, removing or reordering a call
    // changes what later ones return.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < kClipFiles; ++i) {
        char name[64];
        // The number keeps names distinct once the folders and actions repeat: i = 9 gives
        // player/reload/reload_009.wav.
        std::snprintf(name, sizeof name, "%s/%s/%s_%03d.wav", kFolders[i % 7], kActions[i % 8], kActions[i % 8], i);
        c.clipNames.push_back(name);
    }

    Writer w{c};
    c.script += "// Generated sound script\n";
    c.json += "// Generated sound script\n{\n";
    w.Open(0, "sounds");
    w.Open(1, "attenuations");
    for (const Attenuation& a : kAttenuations) w.Value(2, a.name, a.value, true);
    w.Close(1);
    w.Open(1, "SoundDefs");
    char number[32];
    for (int i = 0; i < kCorpusDefinitions; ++i) {
        const char* folder = kFolders[pick(7)];
        const char* action = kActions[pick(8)];
        if (i % kCommentEvery == 0) w.Comment(2, std::string(folder) + " sounds, group " + std::to_string(i / kCommentEvery));
        w.Open(2, std::string(folder) + "." + action + "." + std::to_string(i));
        w.Value(3, "channel", kChannels[pick(5)], false);
        // Three times in four a name from the table, otherwise a number from 0.20 to 2.10.
        if (pick(4)) {
            w.Value(3, "attn", kAttenuations[pick(4)].name, false);
        } else {
            std::snprintf(number, sizeof number, "%.2f", 0.2 + 0.1 * pick(20));
            w.Value(3, "attn", number, true);
        }
        std::snprintf(number, sizeof number, "%.2f", 0.5 + 0.05 * pick(10));
        w.Value(3, "vol", number, true);
        // The ranges, 0.90 to 0.99 and 1.00 to 1.09, keep the minimum below the maximum.
        if (pick(2)) {
            std::snprintf(number, sizeof number, "%.2f", 0.9 + 0.01 * pick(10));
            w.Value(3, "pitch_min", number, true);
            std::snprintf(number, sizeof number, "%.2f", 1.0 + 0.01 * pick(10));
            w.Value(3, "pitch_max", number, true);
        }
        if (i % 7 == 0) {
            w.Value(3, "playlooped", "1", true);
            w.Value(3, "maxDistance", std::to_string(800 + 100 * pick(10)), true);
        }
        // Without clips the same random choices are drawn, so every other
        // key comes out the same.
        if (withClips) w.Open(3, "clips");
        int clips = 1 + pick(4);
        for (int k = 0; k < clips; ++k) {
            const std::string& clip = c.clipNames[static_cast<std::size_t>(pick(kClipFiles))];
            if (withClips) w.Value(4, std::to_string(k + 1), clip, false);
        }
        if (withClips) w.Close(3);
        if (i % 11 == 0) {
            const std::string& clip = c.clipNames[static_cast<std::size_t>(pick(kClipFiles))];
            if (withClips) w.Value(3, "clip_far", clip, false);
        }
        w.Close(2);
    }
    w.Close(1);
    w.Close(0);
    c.json += "}\n";
    return c;
}

}  // namespace

// The first call pays for the generation, so make it before timing starts. The reference stays
// valid until static objects are destroyed at exit.
const SoundScriptCorpus& TheSoundScriptCorpus() {
    static const SoundScriptCorpus corpus = Generate(true);
    return corpus;
}

const SoundScriptCorpus& TheSoundScriptCorpusWithoutClips() {
    static const SoundScriptCorpus corpus = Generate(false);
    return corpus;
}

}  // namespace hxbench
