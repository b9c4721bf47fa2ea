// hxhost check: loads a game's sound scripts with the library's own server
// and client code (a static copy, so nothing is added to the module's
// interfaces or exports), then reads the scripts' trees once more to report
// what only a whole-table view shows.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "CheckReport.h"
#include "audio/Device.h"
#include "CoreRuntime.h"
#include "HostSimulator.h"
#include "Options.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "hostlink/ModuleObject.h"
#include "keyvalues/KeyValues.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/server/SoundSystem.h"

namespace hxhost {
namespace {

namespace fs = std::filesystem;
using hx::KeyValues;

constexpr const char* kMainScript = "scripts/sounds.txt";
constexpr float kFarNeedsAbove = 50.0f;  // a maxDistance at or below this never selects far

const char* const kChannelNames[] = {"CHAN_AUTO",   "CHAN_WEAPON", "CHAN_VOICE",
                                     "CHAN_ITEM",   "CHAN_BODY",   "CHAN_STREAM",
                                     "CHAN_STATIC", "CHAN_NETWORKVOICE_BASE",
                                     "CHAN_NETWORKVOICE_END", "CHAN_BOT"};

// The console output since the last clear, one message a line. A parse
// error's key path, printed after it, joins its line.
std::vector<std::string> ConsoleLines() {
    std::vector<std::string> lines;
    std::string all = hxsim::HostSimulator::Get().AllPrints();
    std::size_t start = 0;
    bool pathFollows = false;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? all.size() : end + 1;
        if (pathFollows) {
            pathFollows = false;
            while (!line.empty() && (line.back() == ' ' || line.back() == ',')) line.pop_back();
            if (!line.empty() && !lines.empty()) lines.back() += " (key path: " + line + ")";
            continue;
        }
        if (line.empty()) continue;
        if (line.rfind("KeyValues Error: ", 0) == 0) pathFollows = true;
        lines.push_back(line);
    }
    hxsim::HostSimulator::Get().ClearPrints();
    return lines;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// One definition as written, read from a second copy of the scripts' trees.
struct Declared {
    std::string name, script;
    bool isBlock = true;
    std::string channel, attn, blend;
    bool hasChannel = false, hasAttn = false, hasMaxDistance = false;
    float maxDistance = 0;
    std::vector<ClipGroup> groups;  // names only; found/missing filled later
    std::vector<std::string> names[3];
};

void ReadGroup(KeyValues* def, const char* list, const char* single, const char* fallback, ClipGroup& group,
               std::vector<std::string>& names) {
    if (KeyValues* block = hx::LookupKey(def, list)) {
        group.from = list;
        for (KeyValues* c = block->FirstChild(); c; c = c->NextSibling()) names.emplace_back(hx::ReadString(c, nullptr, ""));
    } else if (hx::LookupKey(def, single)) {
        group.from = single;
        names.emplace_back(hx::ReadString(def, single, ""));
    } else if (fallback) {
        group.from = "default";
        names.emplace_back(fallback);
    }
}

Declared Declare(KeyValues* def, const std::string& script) {
    Declared d;
    d.name = def->KeyName();
    d.script = script;
    d.isBlock = def->FirstChild() != nullptr || def->ValueType() == hx::ValueNone;
    d.hasChannel = hx::LookupKey(def, "channel") != nullptr;
    d.channel = hx::ReadString(def, "channel", "CHAN_AUTO");
    d.hasAttn = hx::LookupKey(def, "attn") != nullptr;
    d.attn = hx::ReadString(def, "attn", "");
    d.blend = hx::ReadString(def, "blend", "");
    d.hasMaxDistance = hx::LookupKey(def, "maxDistance") != nullptr;
    d.maxDistance = hx::ReadFloat(def, "maxDistance", FLT_MAX);
    static const char* const groupNames[3] = {"near", "local", "far"};
    d.groups.resize(3);
    for (int g = 0; g < 3; ++g) d.groups[g].group = groupNames[g];
    ReadGroup(def, "clips", "clip", "misc/talk.wav", d.groups[0], d.names[0]);
    ReadGroup(def, "clips_local", "clip_local", nullptr, d.groups[1], d.names[1]);
    ReadGroup(def, "clips_far", "clip_far", nullptr, d.groups[2], d.names[2]);
    return d;
}

// Walks the scripts in the loaders' order and numbering. Returns the main
// script's attenuations block through attenuations (owned by *mainTree).
std::vector<Declared> DeclaredSounds(const std::vector<std::string>& added, KeyValues*& mainTree,
                                     KeyValues*& attenuations, std::vector<Problem>& problems) {
    std::vector<Declared> out;
    mainTree = new KeyValues("sounds");
    attenuations = nullptr;
    if (!mainTree->LoadFile(kMainScript)) {
        if (!hx::fs::FileExists(kMainScript))
            problems.push_back({"error", "script", "", std::string(kMainScript) + " not found in the game directory"});
        mainTree->Destroy();
        mainTree = nullptr;
    } else {
        attenuations = mainTree->LookupKey("attenuations");
        KeyValues* defs = mainTree->LookupKey("SoundDefs");
        if (!attenuations || !defs) return out;  // the loaders stop here too, added scripts included
        for (KeyValues* d = defs->FirstChild(); d; d = d->NextSibling()) out.push_back(Declare(d, kMainScript));
    }
    for (const std::string& path : added) {
        auto* tree = new KeyValues(path.c_str());
        if (tree->LoadFile(path.c_str())) {
            if (KeyValues* defs = tree->LookupKey("SoundDefs"))
                for (KeyValues* d = defs->FirstChild(); d; d = d->NextSibling()) out.push_back(Declare(d, path));
        } else if (!hx::fs::FileExists(path.c_str())) {
            problems.push_back({"error", "script", "", "added script " + path + " not found in the game directory"});
        }
        tree->Destroy();
    }
    return out;
}

void FillClips(SoundRow& row, const Declared& d, const hx::SoundDefinition* def) {
    row.groups = d.groups;
    for (int g = 0; g < 3; ++g) {
        std::multiset<std::string> loaded;
        if (def) {
            const hx::SoundClipPtr* single[3] = {&def->clip, &def->clip_local, &def->clip_far};
            const std::vector<hx::SoundClipPtr>* lists[3] = {&def->clips, &def->clips_local, &def->clips_far};
            if (*single[g]) loaded.insert((*single[g])->name);
            for (const auto& c : *lists[g])
                if (c) loaded.insert(c->name);
        }
        for (const std::string& name : d.names[g]) {
            auto it = loaded.find(name);
            if (it != loaded.end()) {
                row.groups[g].found.push_back(name);
                loaded.erase(it);
            } else {
                row.groups[g].missing.push_back(name);
            }
        }
    }
}

void FindProblems(CheckReport& report, const std::vector<Declared>& declared, KeyValues* attenuations,
                  hx::CSoundSystemClient& client) {
    auto add = [&](const char* severity, const char* kind, const std::string& sound, const std::string& message) {
        report.problems.push_back({severity, kind, sound, message});
    };

    // Console messages of the loads: the client reads everything the server
    // reads and its clips too; what only the server printed is added.
    std::set<std::string> seen;
    for (const auto* side : {&report.clientConsole, &report.serverConsole})
        for (const std::string& line : *side) {
            if (line.find("Interface Connected") != std::string::npos || line.rfind("Failed to load: ", 0) == 0)
                continue;  // clips are reported per sound below
            if (seen.insert(line).second) add("error", "load", "", line);
        }

    // Names whose two indices differ: repeated names and letter-case variants.
    // The server's index is the one it sends; the client's own lookups
    // (blend companions, plays by name on the client) find the other.
    std::set<std::string> namesDone;
    for (const SoundRow& row : report.sounds) {
        if (!namesDone.insert(row.name).second) continue;
        std::vector<unsigned> declaredAt;
        for (const SoundRow& other : report.sounds)
            if (hx::CompareNoCase(other.name.c_str(), row.name.c_str()) == 0) declaredAt.push_back(other.index);
        if (row.serverIndex == row.clientIndex) continue;
        std::string at;
        for (unsigned i : declaredAt) at += (at.empty() ? "" : ", ") + std::to_string(i);
        add("error", "index-mismatch", row.name,
            "the server finds \"" + row.name + "\" as " + std::to_string(row.serverIndex) + ", the client as " +
                std::to_string(row.clientIndex) + " (declared as " + at +
                ": the server keeps the last of exactly this name, the client the first in any letter case)");
    }

    for (std::size_t i = 0; i < report.sounds.size(); ++i) {
        const SoundRow& row = report.sounds[i];
        const Declared& d = declared[i];
        if (!d.isBlock)
            add("warning", "not-a-block", row.name, "is a plain value, not a block: every key takes its default");

        if (d.hasChannel) {
            bool known = false;
            for (const char* c : kChannelNames) known = known || d.channel == c;
            if (!known)
                add("error", "unknown-channel", row.name,
                    "channel \"" + d.channel + "\" is not one of CHAN_AUTO ... CHAN_BOT (letter case counts); " +
                        "the client gives it " + std::to_string(row.channel));
        }

        if (d.hasAttn && row.attnFrom != "attenuations" && !IsNumber(d.attn)) {
            std::string message = "attn \"" + d.attn + "\" is ";
            if (!attenuations)
                message += "a name, but there is no attenuations block";
            else if (hx::LookupKey(attenuations, d.attn.c_str()))
                message += "negative in the attenuations block";
            else
                message += "not in the attenuations block";
            char value[32];
            std::snprintf(value, sizeof value, "%g", row.attn);
            add("error", "attn-missing", row.name, message + "; the sound gets " + value);
        }

        const bool hasFar = !d.names[2].empty();
        const bool farPossible = d.maxDistance > kFarNeedsAbove && d.maxDistance < FLT_MAX;
        if (hasFar && !farPossible) {
            char value[48];
            if (d.hasMaxDistance) std::snprintf(value, sizeof value, "maxDistance is %g", d.maxDistance);
            else std::snprintf(value, sizeof value, "there is no maxDistance");
            add("error", "far-unreachable", row.name,
                std::string("the far variant can never play: ") + value + " (it needs one above 50)");
        } else if (!hasFar && farPossible) {
            add("warning", "far-silent", row.name,
                "beyond maxDistance " + std::to_string(static_cast<int>(d.maxDistance)) +
                    " nothing plays: the sound has no far clip");
        }

        for (const ClipGroup& g : row.groups)
            for (const std::string& clip : g.missing)
                add("error", "clip-missing", row.name,
                    g.group + " clip \"" + clip + "\" did not load (sound/" + clip + ")");

        if (!row.blend.empty()) {
            SoundIndex target = client.GetSoundIndex(row.blend.c_str());
            if (target == SOUND_INDEX_INVALID)
                add("error", "blend-missing", row.name, "blend target \"" + row.blend + "\" does not exist");
        }
    }

    // Blend chains that come back on themselves never end; each cycle once.
    std::set<std::vector<unsigned>> cycles;
    for (const SoundRow& row : report.sounds) {
        std::vector<unsigned> chain{row.index};
        std::string blend = row.blend;
        while (!blend.empty()) {
            SoundIndex next = client.GetSoundIndex(blend.c_str());
            if (next == SOUND_INDEX_INVALID || next >= report.sounds.size()) break;
            auto repeat = std::find(chain.begin(), chain.end(), next);
            if (repeat != chain.end()) {
                std::vector<unsigned> cycle(repeat, chain.end());
                std::vector<unsigned> key = cycle;
                std::sort(key.begin(), key.end());
                if (cycles.insert(key).second) {
                    std::string path;
                    for (unsigned i : cycle) path += report.sounds[i].name + " -> ";
                    path += report.sounds[next].name;
                    add("error", "blend-cycle", report.sounds[cycle.front()].name,
                        "blend chain " + path + " never ends");
                }
                break;
            }
            chain.push_back(next);
            blend = report.sounds[next].blend;
        }
    }
}

}  // namespace

int RunCheck(const CheckOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.game, ec)) {
        std::fprintf(stderr, "hxhost: game directory %s not found\n", options.game.c_str());
        return 2;
    }
    // Clips are decoded into the audio library's buffers, which need a
    // device: the null one, unless the caller chose.
    if (!std::getenv("ALSOFT_DRIVERS") && !std::getenv("ALSOFT_CONF")) setenv("ALSOFT_DRIVERS", "null", 1);

    auto& host = hxsim::HostSimulator::Get();
    host.Reset();
    host.SetGameDirectory(options.game);
    const std::string dir = ExecutableDirectory();
    if (!host.LoadFileSystemModule(dir + "/filesystem_stdio.so")) {
        std::fprintf(stderr, "hxhost: the host file system module did not load from %s\n", dir.c_str());
        return 2;
    }
    StartCore();
    hx::g_SoundBufferCache.Construct();
    hx::CHXShared shared;
    shared.ConnectServerEngine(host.ServerTable());
    shared.ConnectClientEngine(host.ClientTable());
    static hx::ModuleObject<hx::CSoundSystem> serverObject;
    static hx::ModuleObject<hx::CSoundSystemClient> clientObject;
    hx::CSoundSystem& server = serverObject.Construct();
    hx::CSoundSystemClient& client = clientObject.Construct();
    host.ClearPrints();

    CheckReport report;
    report.game = fs::absolute(options.game, ec).lexically_normal().string();
    report.scripts.push_back(kMainScript);
    for (const auto& s : options.scripts) report.scripts.push_back(s);

    // The audio library reports undecodable clips on its own stream; those
    // lines belong in the report, not scattered over the terminal.
    std::ostringstream audioLibrary;
    std::streambuf* previousErr = hx::audio::RedirectLibraryMessages(audioLibrary.rdbuf());

    // Exactly as a game's server module and client module load them.
    server.Init();
    for (const auto& s : options.scripts) server.AddScript(s.c_str());
    server.LoadScripts(false);
    report.serverConsole = ConsoleLines();
    client.Init();
    for (const auto& s : options.scripts) client.AddScript(s.c_str());
    client.LoadScripts(false);
    report.clientConsole = ConsoleLines();
    hx::audio::RedirectLibraryMessages(previousErr);
    std::istringstream audioLines(audioLibrary.str());
    for (std::string line; std::getline(audioLines, line);)
        if (!line.empty()) report.audioLibrary.push_back(line);

    KeyValues* mainTree = nullptr;
    KeyValues* attenuations = nullptr;
    std::vector<Declared> declared = DeclaredSounds(options.scripts, mainTree, attenuations, report.problems);
    host.ClearPrints();  // the second reading prints the same messages again

    const auto& definitions = client.Definitions();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const Declared& d = declared[i];
        SoundRow row;
        row.index = static_cast<unsigned>(i);
        row.name = d.name;
        row.script = d.script;
        row.isBlock = d.isBlock;
        row.channelText = d.hasChannel ? d.channel : "";
        row.attnText = d.hasAttn ? d.attn : "";
        row.blend = d.blend;
        row.hasMaxDistance = d.hasMaxDistance;
        row.maxDistance = d.maxDistance;
        auto it = definitions.find(static_cast<SoundIndex>(i));
        const hx::SoundDefinition* def = it == definitions.end() ? nullptr : it->second.get();
        row.parsed = def != nullptr;
        if (def) {
            row.channel = def->channel;
            row.attn = def->attn;
            row.vol = def->vol;
            row.volVar = def->vol_var;
            row.pitchMin = def->pitch_min;
            row.pitchMax = def->pitch_max;
            row.looped = def->playlooped;
        }
        const std::string attnKey = d.hasAttn ? d.attn : "UNSET";
        if (attenuations && hx::ReadFloat(attenuations, attnKey.c_str(), -1.0f) >= 0.0f)
            row.attnFrom = "attenuations";
        else
            row.attnFrom = d.hasAttn ? "number" : "default";
        row.serverIndex = server.GetSoundIndex(d.name.c_str());
        row.clientIndex = client.GetSoundIndex(d.name.c_str());
        FillClips(row, d, def);
        report.sounds.push_back(row);
        if (!def)
            report.problems.push_back({"error", "not-loaded", d.name,
                                       "the client holds no definition under " + std::to_string(i)});
    }
    FindProblems(report, declared, attenuations, client);
    if (mainTree) mainTree->Destroy();

    std::fputs((options.json ? report.Json() : report.Text()).c_str(), stdout);
    clientObject.Destroy();
    serverObject.Destroy();
    hx::g_SoundBufferCache.Destroy();
    StopCore();
    return report.Count("error") > 0 ? 1 : 0;
}

}  // namespace hxhost
