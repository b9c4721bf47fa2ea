// Key-values parser throughput on a generated sound script of about 4 MB,
// against RapidJSON (DOM) and nlohmann::json parsing the same content as
// JSON; interning of known names against std::unordered_map::find; and the
// memory a parsed tree takes per node.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "keyvalues/EscapeTables.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/TextBuffer.h"
#include "platform/Platform.h"

namespace {

constexpr int kDefinitions = 20000;

struct Corpus {
    std::string script;          // key-values text
    std::string json;            // the same content as JSON
    std::vector<std::string> names;  // every key name of the script, repeats included
};

const char* const kFolders[] = {"weapons", "ambience", "player", "npc", "items", "doors", "physics"};
const char* const kActions[] = {"fire", "reload", "step", "impact", "open", "close", "loop", "idle"};

void Ensure() {
    if (!hx::g_KeyValuesSystem.Live()) {
        hx::g_KeyValuesSystem.Construct();
        hx::BuildEscapeTables();
    }
}

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(1234);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::string& s = c.script;
        std::string& j = c.json;
        s.reserve(5 << 20);
        j.reserve(5 << 20);
        s += "// Generated sound script\n\"attenuations\"\n{\n\t\"norm\"\t\"0.8\"\n\t\"idle\"\t\"2\"\n"
             "\t\"static\"\t\"1.25\"\n}\n\n\"SoundDefs\"\n{\n";
        j += "{\"attenuations\":{\"norm\":0.8,\"idle\":2,\"static\":1.25},\"SoundDefs\":{";
        c.names.insert(c.names.end(), {"attenuations", "norm", "idle", "static", "SoundDefs"});
        char line[256];
        for (int i = 0; i < kDefinitions; ++i) {
            const char* folder = kFolders[pick(7)];
            const char* action = kActions[pick(8)];
            std::string name = std::string(folder) + "." + action + "." + std::to_string(i);
            float attn = 0.2f + 0.1f * static_cast<float>(pick(20));
            float vol = 0.5f + 0.05f * static_cast<float>(pick(10));
            int pitchMin = 90 + pick(10);
            int pitchMax = pitchMin + pick(15);
            int clips = 1 + pick(4);
            if (i % 25 == 0) s += "\t// " + std::string(folder) + " group\n";
            std::snprintf(line, sizeof line,
                          "\t\"%s\"\n\t{\n\t\t\"attn\"\t\"%.2f\"\n\t\t\"vol\"\t\"%.2f\"\n"
                          "\t\t\"pitch_min\"\t\"%d\"\n\t\t\"pitch_max\"\t\"%d\"\n",
                          name.c_str(), static_cast<double>(attn), static_cast<double>(vol), pitchMin,
                          pitchMax);
            s += line;
            std::snprintf(line, sizeof line,
                          "%s\"%s\":{\"attn\":%.2f,\"vol\":%.2f,\"pitch_min\":%d,\"pitch_max\":%d,",
                          i ? "," : "", name.c_str(), static_cast<double>(attn),
                          static_cast<double>(vol), pitchMin, pitchMax);
            j += line;
            c.names.insert(c.names.end(), {name, "attn", "vol", "pitch_min", "pitch_max"});
            if (i % 3 == 0) {
                int channel = pick(8);
                s += "\t\t\"channel\"\t\"" + std::to_string(channel) + "\"\n";
                j += "\"channel\":" + std::to_string(channel) + ",";
                c.names.push_back("channel");
            }
            if (i % 7 == 0) {
                s += "\t\t\"playlooped\"\t\"1\"\t// keeps going\n";
                j += "\"playlooped\":1,";
                c.names.push_back("playlooped");
            }
            s += "\t\t\"clips\"\n\t\t{\n";
            j += "\"clips\":{";
            c.names.push_back("clips");
            for (int k = 0; k < clips; ++k) {
                std::snprintf(line, sizeof line, "\t\t\t\"wave\"\t\"%s/%s%d_%d.wav\"\n", folder, action,
                              i % 97, k);
                s += line;
                std::snprintf(line, sizeof line, "%s\"wave\":\"%s/%s%d_%d.wav\"", k ? "," : "", folder,
                              action, i % 97, k);
                j += line;
                c.names.push_back("wave");
            }
            s += "\t\t}\n\t}\n";
            j += "}}";
        }
        s += "}\n";
        j += "}}";
        return c;
    }();
    return corpus;
}

hx::KeyValues* ParseScript(const std::string& text) {
    auto* root = new hx::KeyValues("root");
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    if (!root->LoadFromBuffer("scripts/bench.txt", buffer)) std::abort();
    return root;
}

void ParseKeyValues(const std::string& text) {
    hx::KeyValues* root = ParseScript(text);
    benchmark::DoNotOptimize(root);
    root->Destroy();
}

void ParseRapidJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) std::abort();
    benchmark::DoNotOptimize(document);
}

void ParseNlohmann(const std::string& text) {
    nlohmann::json document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document);
}

template <class Fn>
void ParseLoop(benchmark::State& state, const std::string& text, Fn parse) {
    Ensure();
    for (auto _ : state) parse(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_KeyValuesLoadFromBuffer(benchmark::State& state) {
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

// Best-of-n throughput in MB/s of one parser, measured with the same clock
// for all three so their ratio is taken in one run.
template <class Fn>
double BestMBps(const std::string& text, Fn parse, int runs) {
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        std::int64_t start = hx::platform::HighResCounter();
        parse(text);
        double seconds = static_cast<double>(hx::platform::HighResCounter() - start) /
                         static_cast<double>(hx::platform::HighResFrequency());
        best = std::max(best, static_cast<double>(text.size()) / 1e6 / seconds);
    }
    return best;
}

void BM_KeyValuesParseRatios(benchmark::State& state) {
    Ensure();
    const Corpus& c = TheCorpus();
    double kv = 0, rj = 0, nl = 0;
    for (auto _ : state) {
        kv = BestMBps(c.script, ParseKeyValues, 7);
        rj = BestMBps(c.json, ParseRapidJson, 7);
        nl = BestMBps(c.json, ParseNlohmann, 3);
    }
    state.counters["kv_MBps"] = kv;
    state.counters["rapidjson_MBps"] = rj;
    state.counters["nlohmann_MBps"] = nl;
    state.counters["ratio_vs_rapidjson"] = kv / rj;  // goal: at least 0.7
    state.counters["ratio_vs_nlohmann"] = kv / nl;   // goal: at least 3
}

// Names as they occur in the script, all interned already.
void BM_InternNameExisting(benchmark::State& state) {
    Ensure();
    const std::vector<std::string>& names = TheCorpus().names;
    hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    for (const std::string& name : names) system.InternName(name.c_str(), true);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(system.InternName(names[i].c_str(), false));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_UnorderedMapFind(benchmark::State& state) {
    const std::vector<std::string>& names = TheCorpus().names;
    std::unordered_map<std::string, int> map;
    for (const std::string& name : names) map.emplace(name, static_cast<int>(map.size()));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_InternNameRatio(benchmark::State& state) {
    Ensure();
    const std::vector<std::string>& names = TheCorpus().names;
    hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    std::unordered_map<std::string, int> map;
    for (const std::string& name : names) {
        system.InternName(name.c_str(), true);
        map.emplace(name, static_cast<int>(map.size()));
    }
    double internNs = 0, mapNs = 0;
    auto timeAll = [&](auto&& one) {
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            std::int64_t start = hx::platform::HighResCounter();
            for (const std::string& name : names) one(name);
            double ns = static_cast<double>(hx::platform::HighResCounter() - start) * 1e9 /
                        static_cast<double>(hx::platform::HighResFrequency()) /
                        static_cast<double>(names.size());
            best = std::min(best, ns);
        }
        return best;
    };
    for (auto _ : state) {
        internNs = timeAll([&](const std::string& n) {
            benchmark::DoNotOptimize(system.InternName(n.c_str(), false));
        });
        mapNs = timeAll([&](const std::string& n) { benchmark::DoNotOptimize(map.find(n)); });
    }
    state.counters["intern_ns"] = internNs;
    state.counters["map_find_ns"] = mapNs;
    state.counters["intern_time_vs_map"] = internNs / mapNs;  // below 1: interning is faster
}

// Memory of a parsed tree, per node: node storage plus values as asked
// for, and as stored (node blocks and value pool blocks).
void CountTree(hx::KeyValues* node, double& nodes, double& requested, double& stored) {
    const hx::CKeyValuesSystem& system = hx::KeyValuesSystem();
    for (; node; node = node->NextSibling()) {
        nodes += 1;
        requested += sizeof(hx::KeyValues);
        stored += static_cast<double>(system.NodeBlockSize());
        std::size_t value = 0;
        if (node->ValueType() == hx::ValueString)
            value = std::strlen(node->ReadString(nullptr, "")) + 1;
        else if (node->ValueType() == hx::ValueUInt64)
            value = 8;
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
        nodes = requested = stored = 0;
        CountTree(root, nodes, requested, stored);
        root->Destroy();
    }
    state.counters["nodes"] = nodes;
    state.counters["bytes_per_node"] = requested / nodes;
    state.counters["stored_bytes_per_node"] = stored / nodes;
    state.counters["script_bytes_per_node"] = static_cast<double>(TheCorpus().script.size()) / nodes;
}

}  // namespace

BENCHMARK(BM_KeyValuesLoadFromBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValuesParseRatios)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InternNameExisting);
BENCHMARK(BM_UnorderedMapFind);
BENCHMARK(BM_InternNameRatio)->Iterations(1);
BENCHMARK(BM_KeyValuesBytesPerNode)->Unit(benchmark::kMillisecond)->Iterations(1);
