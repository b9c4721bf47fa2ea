// hxhost check: loads a game's sound scripts with the library's own server
// and client code (a static copy, so nothing is added to the module's
// interfaces or exports), with a load report attached to the client, and
// reports from it what went wrong, what is likely a mistake, and what only a
// whole-table view shows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sstream>
#include <string>
#include <vector>

#include "AudioDriverChoice.h"
#include "CheckProblems.h"
#include "CheckReport.h"
#include "CoreRuntime.h"
#include "HostSimulator.h"
#include "Options.h"
#include "PathText.h"
#include "ScriptLines.h"
#include "System.h"
#include "audio/Device.h"
#include "hostlink/CHXShared.h"
#include "hostlink/ModuleObject.h"
#include "keyvalues/KeyValuesSystem.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/LoadReport.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/core/SoundScripts.h"
#include "sound/server/SoundSystem.h"

namespace hxhost {
namespace {

namespace fs = std::filesystem;

// The host console since the last clear, one message a line, as a
// transcript: a message printed many times in a row (the library prints some
// without a newline, one per failure) is shown once, with its count.
std::vector<std::string> ConsoleLines(std::size_t& stringSpaceFull) {
    const std::vector<std::string>& prints = hxsim::HostSimulator::Get().PrintsInOrder();
    std::string text;
    stringSpaceFull = 0;
    for (std::size_t i = 0; i < prints.size();) {
        std::size_t run = 1;
        while (i + run < prints.size() && prints[i + run] == prints[i]) ++run;
        if (prints[i] == hx::kOutOfStringSpaceMessage) stringSpaceFull += run;
        std::string print = prints[i];
        if (run > 1) {
            const bool newline = !print.empty() && print.back() == '\n';
            if (newline) print.pop_back();
            print += " (repeated " + Grouped(run) + " times)\n";
        }
        text += print;
        i += run;
    }
    // A message printed in pieces repeats as whole lines.
    std::vector<std::pair<std::string, std::size_t>> runs;
    std::istringstream all(text);
    for (std::string line; std::getline(all, line);) {
        if (line.empty()) continue;
        if (!runs.empty() && runs.back().first == line)
            ++runs.back().second;
        else
            runs.emplace_back(std::move(line), 1);
    }
    std::vector<std::string> lines;
    lines.reserve(runs.size());
    for (auto& [line, count] : runs)
        lines.push_back(count > 1 ? line + " (repeated " + Grouped(count) + " times)" : std::move(line));
    hxsim::HostSimulator::Get().ClearPrints();
    return lines;
}

// The keys each clip group's names come from.
constexpr int kGroupKeys[hx::kClipGroupCount][2] = {
    {hx::kKeyClips, hx::kKeyClip}, {hx::kKeyClipsLocal, hx::kKeyClipLocal}, {hx::kKeyClipsFar, hx::kKeyClipFar}};

SoundRow Row(const hx::LoadReport& load, const hx::DefinitionRecord& d, const hx::SoundDefinition* def,
             ScriptLines& lines) {
    SoundRow row;
    row.index = d.index;
    row.name = d.name;
    row.script = d.place.file < load.files.size() ? load.files[d.place.file] : "";
    row.line = lines.Line(row.script, d.place.offset);
    row.isBlock = d.isBlock;
    const hx::FieldRecord& channel = d.fields[hx::kFieldChannel];
    row.channelText = channel.source == hx::ValueSource::Default ? "" : channel.raw;
    const hx::FieldRecord& attn = d.fields[hx::kFieldAttn];
    row.attnText = attn.key >= 0 ? attn.raw : "";
    row.attnFrom = attn.source == hx::ValueSource::Named   ? "attenuations"
                   : attn.source == hx::ValueSource::Given ? "number"
                                                           : "default";
    row.blend = def ? def->blend : "";
    row.hasMaxDistance = d.fields[hx::kFieldMaxDistance].source != hx::ValueSource::Default;
    row.parsed = def != nullptr;
    if (def) {
        row.channel = def->channel;
        row.attn = def->attn;
        row.vol = def->vol;
        row.volVar = def->vol_var;
        row.pitchMin = def->pitch_min;
        row.pitchMax = def->pitch_max;
        row.looped = def->playlooped;
        row.maxDistance = def->maxDistance;
    }
    row.groups.resize(hx::kClipGroupCount);
    for (int g = 0; g < hx::kClipGroupCount; ++g) {
        ClipGroup& group = row.groups[static_cast<std::size_t>(g)];
        group.group = hx::ClipGroupName(g);
        switch (d.groups[g].from) {
            case hx::ClipSource::List: group.from = hx::kDefinitionKeyNames[kGroupKeys[g][0]]; break;
            case hx::ClipSource::Single: group.from = hx::kDefinitionKeyNames[kGroupKeys[g][1]]; break;
            case hx::ClipSource::Default: group.from = "default"; break;
            case hx::ClipSource::None: break;
        }
    }
    for (const hx::ClipRecord& clip : d.clips) {
        ClipGroup& group = row.groups[static_cast<std::size_t>(clip.group)];
        (clip.result.outcome == hx::ClipOutcome::Loaded ? group.found : group.missing).push_back(clip.name);
    }
    return row;
}

}  // namespace

int RunCheck(const CheckOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(PathOf(options.game), ec)) {
        std::fprintf(stderr, "hxhost: game directory %s not found\n", options.game.c_str());
        return 2;
    }
    // Clips are decoded into the audio library's buffers, which need a
    // device: the null one, unless the caller chose.
    hxtool::DefaultToNullAudioDriver();

    auto& host = hxsim::HostSimulator::Get();
    host.Reset();
    host.SetGameDirectory(options.game);
    const std::string dir = ExecutableDirectory();
    if (!host.LoadFileSystemModule(dir + "/" + kFileSystemModuleFile)) {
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
    hx::LoadReport load;
    client.AttachLoadReport(&load);
    host.ClearPrints();

    CheckReport report;
    report.game = TextOf(fs::absolute(PathOf(options.game), ec).lexically_normal());
    report.scripts.push_back(hx::kMainScriptPath);
    for (const auto& s : options.scripts) report.scripts.push_back(s);

    // The audio library reports undecodable clips on its own stream; those
    // lines belong in the report, not scattered over the terminal.
    std::ostringstream audioLibrary;
    std::streambuf* previousErr = hx::audio::RedirectLibraryMessages(audioLibrary.rdbuf());
    // The audio library closes its device when its last object goes and
    // opens it again for the next: a clip that fails to load would cost an
    // open and a close each. A game's voices keep it open; so does this.
    auto keepDeviceOpen = std::make_unique<hx::audio::DeviceHold>();

    // Exactly as a game's server module and client module load them.
    server.Init();
    for (const auto& s : options.scripts) server.AddScript(s.c_str());
    server.LoadScripts(false);
    std::size_t serverFull = 0, clientFull = 0;
    report.serverConsole = ConsoleLines(serverFull);
    client.Init();
    for (const auto& s : options.scripts) client.AddScript(s.c_str());
    client.LoadScripts(false);
    report.clientConsole = ConsoleLines(clientFull);
    // Both sides share one string space. The server stores nothing but the
    // scripts' names, so its count is theirs; the client's adds the keys it
    // looks up that no script wrote.
    report.namesNotStored = serverFull > 0 ? serverFull : clientFull;
    hx::audio::RedirectLibraryMessages(previousErr);
    std::istringstream audioLines(audioLibrary.str());
    for (std::string line; std::getline(audioLines, line);)
        if (!line.empty()) report.audioLibrary.push_back(line);

    ScriptLines lines(options.game);
    const auto& definitions = client.Definitions();
    report.sounds.reserve(load.definitions.size());
    for (const hx::DefinitionRecord& d : load.definitions) {
        auto it = definitions.find(d.index);
        const hx::SoundDefinition* def = it == definitions.end() ? nullptr : it->second.get();
        SoundRow row = Row(load, d, def, lines);
        row.serverIndex = server.GetSoundIndex(d.name.c_str());
        row.clientIndex = client.GetSoundIndex(d.name.c_str());
        report.sounds.push_back(std::move(row));
    }
    FindProblems(report, load, client, lines, options.game);

    if (options.json)
        report.WriteJson(stdout, options.problemsOnly);
    else
        report.WriteText(stdout, options.problemsOnly);
    client.AttachLoadReport(nullptr);
    clientObject.Destroy();
    serverObject.Destroy();
    keepDeviceOpen.reset();
    hx::g_SoundBufferCache.Destroy();
    StopCore();
    return report.Count(Severity::Error) > 0 ? 1 : 0;
}

}  // namespace hxhost
