/*
 * Generates one random but repeatable set of sound definitions and writes it as script text,
 * commented JSON and strict JSON in the same pass, so the three cannot drift apart in content.
 * Generate makes the choices and calls Writer, which appends each key, value and brace to all
 * three strings and handles the layout of the shape. Results are built on first request and kept
 * per shape and clip choice, so later calls return the same object.
 */
#include "SoundScriptCorpus.h"

#include <cstdio>
#include <memory>
#include <random>

namespace hxbench {
namespace {

constexpr int kClipFiles = 200;

// The array sizes are repeated as literals in Generate (7 folders, 8 actions, 5 channels, 4
// attenuations), so a change here must be matched there.
const char* const kFolders[] = {"weapons", "ambience", "player", "npc", "items", "doors", "physics"};
const char* const kActions[] = {"fire", "reload", "step", "impact", "open", "close", "loop", "idle"};
const char* const kChannels[] = {"CHAN_AUTO", "CHAN_WEAPON", "CHAN_VOICE", "CHAN_ITEM", "CHAN_BODY"};

struct Attenuation {
    const char* name;
    const char* value;
};
const Attenuation kAttenuations[] = {
    {"ATTN_NONE", "0"}, {"ATTN_NORM", "0.8"}, {"ATTN_IDLE", "2"}, {"ATTN_STATIC", "1.25"}};

// Writes one key and value on both sides: in the script quoted or bare, in
// the JSON a string or number (number true); comments only where the JSON
// may hold them.
struct Writer {
    SoundScriptCorpus& c;
    const CorpusShape& shape;
    // One flag serves all nesting levels: Open sets it, and Close clears it because the parent
    // then holds at least the block just closed.
    bool firstInBlock = true;

    void Json(const std::string& text) {
        c.json += text;
        c.strictJson += text;
    }
    // Inside a definition of a one-line shape, items follow each other on
    // its line.
    bool Inline(int depth) const { return shape.oneLine && depth > 2; }
    // Depth 2 holds definition names and attenuation entries, 3 a definition's keys, 4 its clips.
    // Only 3 and 4 collapse to a single space in a one-line shape.
    void Indent(int depth) {
        if (Inline(depth)) {
            c.script += ' ';
            Json(" ");
            return;
        }
        const std::string indent = IndentText(depth);
        c.script += indent;
        Json(indent);
    }
    void LineEnd(int depth) {
        if (Inline(depth)) return;
        c.script += '\n';
        Json("\n");
    }
    std::string Token(const std::string& text) const { return shape.quoted ? "\"" + text + "\"" : text; }
    // The comma is written in front of an item, after its indent, so no caller needs to know
    // whether another item follows and no block ends in a trailing comma.
    void Separator() {
        if (!firstInBlock) Json(",");
        firstInBlock = false;
    }
    // Nothing is escaped, so keys and values must be free of quotes and backslashes, and of spaces
    // for the bare shape. In the tabbed shape vol 0.50 becomes "vol", a tab and "0.50" in the
    // script, but an unquoted 0.50 in the JSON.
    void Value(int depth, const std::string& key, const std::string& value, bool number) {
        Indent(depth);
        Separator();
        c.script += Token(key) + (shape.quoted && !Inline(depth) ? "\t" : " ") + Token(value);
        Json("\"" + key + "\":" + (Inline(depth) ? " " : "\t") + (number ? value : "\"" + value + "\""));
        LineEnd(depth);
        c.names.push_back(key);
    }
    void Open(int depth, const std::string& key) {
        Indent(depth);
        Separator();
        c.script += Token(key);
        Json("\"" + key + "\":");
        if (shape.oneLine && depth >= 2) {
            c.script += " {";
            Json(" {");
        } else {
            LineEnd(depth);
            Indent(depth);
            c.script += "{";
            Json("{");
            LineEnd(depth);
        }
        c.names.push_back(key);
        firstInBlock = true;
    }
    // Depth 2 is not inline, so Indent would put tabs before the brace of a one-line definition; a
    // space is written instead.
    void Close(int depth) {
        // A one-line definition ends its own line.
        const bool endsLine = shape.oneLine && depth == 2;
        if (endsLine) {
            c.script += ' ';
            Json(" ");
        } else {
            Indent(depth);
        }
        c.script += "}";
        Json("}");
        if (endsLine) {
            c.script += '\n';
            Json("\n");
        } else {
            LineEnd(depth);
        }
        firstInBlock = false;
    }
    std::string IndentText(int depth) const {
        return shape.quoted ? std::string(static_cast<std::size_t>(depth), '\t')
                            : std::string(4 * static_cast<std::size_t>(depth), ' ');
    }
    // Skips strictJson and always writes a whole line, so call it only where a line has just
    // ended.
    void Comment(int depth, const std::string& text) {
        const std::string line = IndentText(depth) + "// " + text + "\n";
        c.script += line;
        c.json += line;
    }
};

SoundScriptCorpus Generate(const CorpusShape& shape, bool withClips) {
    SoundScriptCorpus c;
    c.script.reserve(6 << 20);
    c.json.reserve(6 << 20);
    c.strictJson.reserve(6 << 20);
    // The fixed seed and plain modulo give the same sequence with every standard library. No draw
    // depends on the shape, so all shapes get the same definitions; adding or reordering a draw
    // changes everything after it.
    std::mt19937 random(1234);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < kClipFiles; ++i) {
        char name[64];
        // The index makes each name distinct: 9 gives player/reload/reload_009.wav.
        std::snprintf(name, sizeof name, "%s/%s/%s_%03d.wav", kFolders[i % 7], kActions[i % 8], kActions[i % 8], i);
        c.clipNames.push_back(name);
    }

    Writer w{c, shape};
    c.script += "// Generated sound script\n";
    // JSON needs a single root object, so it gets an outer pair of braces that the script lacks.
    c.json += "// Generated sound script\n{\n";
    c.strictJson += "{\n";
    w.Open(0, "sounds");
    w.Open(1, "attenuations");
    for (const Attenuation& a : kAttenuations) w.Value(2, a.name, a.value, true);
    w.Close(1);
    w.Open(1, "SoundDefs");
    char number[32];
    for (int i = 0; i < kCorpusDefinitions; ++i) {
        const char* folder = kFolders[pick(7)];
        const char* action = kActions[pick(8)];
        if (i % shape.commentEvery == 0) w.Comment(2, std::string(folder) + " sounds, group " + std::to_string(i / shape.commentEvery));
        w.Open(2, std::string(folder) + "." + action + "." + std::to_string(i));
        w.Value(3, "channel", kChannels[pick(5)], false);
        // Nonzero for three of four values, so about a quarter of the definitions get a number
        // instead, from 0.20 to 2.10.
        if (pick(4)) {
            w.Value(3, "attn", kAttenuations[pick(4)].name, false);
        } else {
            std::snprintf(number, sizeof number, "%.2f", 0.2 + 0.1 * pick(20));
            w.Value(3, "attn", number, true);
        }
        std::snprintf(number, sizeof number, "%.2f", 0.5 + 0.05 * pick(10));
        w.Value(3, "vol", number, true);
        // The minimum ends at 0.99 and the maximum starts at 1.00, so the pair is always in order.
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
    c.strictJson += "}\n";
    return c;
}

}  // namespace

namespace {

// Made on first use: each is a few megabytes.
const SoundScriptCorpus& Cached(int shape, bool withClips) {
    static std::unique_ptr<SoundScriptCorpus> corpora[kCorpusShapeCount][2];
    // An out-of-range shape falls back to the first one and shares its cached entry.
    if (shape < 0 || shape >= kCorpusShapeCount) shape = 0;
    std::unique_ptr<SoundScriptCorpus>& corpus = corpora[shape][withClips ? 1 : 0];
    if (!corpus) corpus = std::make_unique<SoundScriptCorpus>(Generate(kCorpusShapes[shape], withClips));
    return *corpus;
}

}  // namespace

const SoundScriptCorpus& TheSoundScriptCorpus(int shape) { return Cached(shape, true); }

// Here clipNames still lists all the generated names, though the script refers to none.
const SoundScriptCorpus& TheSoundScriptCorpusWithoutClips(int shape) { return Cached(shape, false); }

}  // namespace hxbench
