// Key-values parser speed on the generated sound script (SoundScriptCorpus.h),
// against RapidJSON (DOM, comments allowed) and nlohmann::json parsing and
// destroying the same content as JSON; interning of known names against
// std::unordered_map::find; and the memory a parsed tree takes per node.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "FreshStringTable.h"
#include "SoundScriptCorpus.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/TextBuffer.h"

namespace {

// The static is built on the first call and kept until the process exits, so later calls only
// refresh the string table. Call this before taking a reference from KeyValuesSystem() or
// interning names: a rebuild destroys the old table along with the names in it.
void Ensure() {
    static hx::KeyValuesRuntime keyValues;
    hxbench::FreshStringTable();
}

const hxbench::SoundScriptCorpus& TheCorpus() { return hxbench::TheSoundScriptCorpus(); }

// The caller owns the returned tree and must call Destroy() on it. A tree left alive keeps
// LiveNodes() above zero, and FreshStringTable would then leave the old table in place for later
// benchmarks.
hx::KeyValues* ParseScript(const std::string& text) {
    auto* root = new hx::KeyValues("root");
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    // Aborting keeps a parse that stopped early from being timed as a fast one.
    if (!root->LoadFromBuffer("scripts/bench.txt", buffer)) std::abort();
    return root;
}

void ParseKeyValues(const std::string& text) {
    hx::KeyValues* root = ParseScript(text);
    benchmark::DoNotOptimize(root);
    // Destruction belongs to the measured work, matching the JSON sides, whose documents are
    // destroyed as their functions return.
    root->Destroy();
}

void ParseRapidJson(const std::string& text) {
    rapidjson::Document document;
    // Parse leaves its input unchanged, unlike RapidJSON's in-situ mode, so the same string serves
    // every run.
    document.Parse<rapidjson::kParseCommentsFlag>(text.data(), text.size());
    if (document.HasParseError()) std::abort();
    benchmark::DoNotOptimize(document);
}

void ParseNlohmann(const std::string& text) {
    // Comments allowed, as the other two parsers allow them.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, true, true);
    benchmark::DoNotOptimize(document);
}

template <class Fn>
void ParseLoop(benchmark::State& state, const std::string& text, Fn parse) {
    // Runs once, outside the timed loop; the table is not reset between iterations.
    Ensure();
    for (auto _ : state) parse(text);
}

void BM_KeyValuesLoadFromBuffer(benchmark::State& state) {
    // The corpus is fetched as an argument, before the loop starts, so any work that takes stays
    // out of the timing.
    ParseLoop(state, TheCorpus().script, ParseKeyValues);
    state.counters["script_MB"] = static_cast<double>(TheCorpus().script.size()) / 1e6;
}
void BM_RapidJsonDomParse(benchmark::State& state) {
    ParseLoop(state, TheCorpus().json, ParseRapidJson);
    state.counters["json_MB"] = static_cast<double>(TheCorpus().json.size()) / 1e6;
}
void BM_NlohmannJsonParse(benchmark::State& state) {
    ParseLoop(state, TheCorpus().json, ParseNlohmann);
}

// Parse and destruction of the same content, best of several runs each,
// taking turns: the speed ratios are of times, the texts' sizes play no part.
void BM_KeyValuesParseRatios(benchmark::State& state) {
    Ensure();
    const hxbench::SoundScriptCorpus& c = TheCorpus();
    hxbench::PairedTimes rj, nl;
    for (auto _ : state) {
        rj = hxbench::BestOfAlternating(
            9, [&] { ParseKeyValues(c.script); }, [&] { ParseRapidJson(c.json); });
        nl = hxbench::BestOfAlternating(
            3, [&] { ParseKeyValues(c.script); }, [&] { ParseNlohmann(c.json); });
    }
    hxbench::ReportRatio(state, "speed_vs_rapidjson", hxbench::RatioOf::Speed, "kv", rj.ours,
                         "rapidjson", rj.baseline);
    // Both reports write the counter "kv_ms", so both are given rj.ours, the best of nine runs.
    // Passing nl.ours here would overwrite "kv_ms" with a time that no longer matches the first
    // ratio.
    hxbench::ReportRatio(state, "speed_vs_nlohmann", hxbench::RatioOf::Speed, "kv", rj.ours,
                         "nlohmann", nl.baseline);
}

// Names as they occur in the script, all interned already.
void BM_InternNameExisting(benchmark::State& state) {
    Ensure();
    const std::vector<std::string>& names = TheCorpus().names;
    hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    // Interning everything up front means the timed calls, which pass false, look up names that
    // are already present.
    for (const std::string& name : names) system.InternName(name.c_str(), true);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(system.InternName(names[i].c_str(), false));
        // Wraps by comparison, which spares the timed loop a division. The list must hold at least
        // one name, since names[i] is read before this check.
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_UnorderedMapFind(benchmark::State& state) {
    const std::vector<std::string>& names = TheCorpus().names;
    std::unordered_map<std::string, int> map;
    // A repeated name keeps its first entry. The mapped number is never read; only the lookup
    // matters.
    for (const std::string& name : names) map.emplace(name, static_cast<int>(map.size()));
    std::size_t i = 0;
    for (auto _ : state) {
        // The key is already a std::string, so no temporary is built inside the timing.
        benchmark::DoNotOptimize(map.find(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_InternNameRatio(benchmark::State& state) {
    // Must come before the reference to the system is taken and the names are interned below.
    Ensure();
    const std::vector<std::string>& names = TheCorpus().names;
    hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    std::unordered_map<std::string, int> map;
    for (const std::string& name : names) {
        system.InternName(name.c_str(), true);
        map.emplace(name, static_cast<int>(map.size()));
    }
    hxbench::PairedTimes best;
    for (auto _ : state) {
        best = hxbench::BestOfAlternating(
            5,
            [&] {
                for (const std::string& n : names)
                    benchmark::DoNotOptimize(system.InternName(n.c_str(), false));
            },
            [&] {
                for (const std::string& n : names) benchmark::DoNotOptimize(map.find(n));
            });
    }
    // Per name, in nanoseconds: the counters name milliseconds per pass.
    hxbench::ReportRatio(state, "intern_time_vs_map", hxbench::RatioOf::Time, "intern_pass",
                         best.ours, "map_find_pass", best.baseline);
    // A pass covers the whole list, so a best pass of 2 ms over 100,000 names gives 1e9 * 0.002 /
    // 100000 = 20 ns per name.
    state.counters["intern_ns"] = 1e9 * best.ours / static_cast<double>(names.size());
    state.counters["map_find_ns"] = 1e9 * best.baseline / static_cast<double>(names.size());
}

// Memory of a parsed tree, per node: node storage plus values as asked
// for, and as stored (node blocks and value pool blocks).
void CountTree(hx::KeyValues* node, double& nodes, double& requested, double& stored) {
    const hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    // Siblings are walked in a loop and only children recurse, so stack depth follows the nesting
    // of the script, not its number of sounds. A null node ends the walk at once. Totals are added
    // to, so the caller zeroes them first.
    for (; node; node = node->NextSibling()) {
        nodes += 1;
        requested += sizeof(hx::KeyValues);
        stored += static_cast<double>(system.NodeBlockSize());
        // Short texts and parsed 64-bit values live inside the node.
        std::size_t value = 0;
        if (node->ValueType() == hx::ValueString) {
            const char* text = node->ReadString(nullptr, "");
            const auto* begin = reinterpret_cast<const char*>(node);
            // Text whose address falls within the node's own bytes is already covered by
            // sizeof(hx::KeyValues); counting it again would inflate both totals.
            bool inside = text >= begin && text < begin + sizeof(hx::KeyValues);
            // The extra byte is the terminator: a 20-character text held outside its node adds 21
            // to requested and ValueStorageSize(21) to stored.
            value = inside ? 0 : std::strlen(text) + 1;
        }
        if (value) {
            requested += static_cast<double>(value);
            stored += static_cast<double>(system.ValueStorageSize(value));
        }
        CountTree(node->FirstChild(), nodes, requested, stored);
    }
}

void BM_KeyValuesBytesPerNode(benchmark::State& state) {
    Ensure();
    double nodes = 0, requested = 0, stored = 0;
    for (auto _ : state) {
        hx::KeyValues* root = ParseScript(TheCorpus().script);
        // Reset for each tree, so the counters describe a single parse however many iterations
        // run.
        nodes = requested = stored = 0;
        CountTree(root, nodes, requested, stored);
        root->Destroy();
    }
    state.counters["nodes"] = nodes;
    // The root itself is counted, so nodes is at least 1 here once an iteration has run.
    state.counters["bytes_per_node"] = requested / nodes;
    state.counters["stored_bytes_per_node"] = stored / nodes;
    state.counters["script_bytes_per_node"] = static_cast<double>(TheCorpus().script.size()) / nodes;
}

}  // namespace

BENCHMARK(BM_KeyValuesLoadFromBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);
// One iteration is enough because the function repeats the work itself: 9 + 3 = 12 key-values
// parses, 9 by RapidJSON and 3 by nlohmann.
BENCHMARK(BM_KeyValuesParseRatios)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InternNameExisting);
BENCHMARK(BM_UnorderedMapFind);
BENCHMARK(BM_InternNameRatio)->Iterations(1);
BENCHMARK(BM_KeyValuesBytesPerNode)->Unit(benchmark::kMillisecond)->Iterations(1);
