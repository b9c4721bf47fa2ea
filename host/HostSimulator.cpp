#include "HostSimulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "HostModules.h"
#include "HostTablesInternal.h"

namespace hxsim {
namespace {

Tables& TheTables() {
    static Tables tables = BuildTables();
    return tables;
}

}  // namespace

HostSimulator& HostSimulator::Get() {
    static HostSimulator host;
    return host;
}

HostSimulator::HostSimulator() { Reset(); }

void* HostSimulator::ConsoleTable() { return TheTables().console.data(); }
void* HostSimulator::ServerTable() { return TheTables().server.data(); }
void* HostSimulator::ClientTable() { return TheTables().client.data(); }

void HostSimulator::Reset() {
    m_prints.clear();
    m_altPrints.clear();
    m_allPrints.clear();
    m_messageIds.clear();
    m_messageNames.clear();
    m_eventIndices.clear();
    m_eventNames.clear();
    m_messageOpen = false;
    m_current = SentMessage{};
    m_sent.clear();
    m_playbacks.clear();
    m_deliveredMessages = m_deliveredEvents = 0;
    m_bytesSent = 0;
    m_messageHooks.clear();
    m_eventHooks.clear();
    m_messageHookCalls = m_eventHookCalls = 0;
    m_entities.clear();
    m_conVars.clear();
    m_conVarLookups = 0;
    m_time = 0.0f;
    m_queuedInts.clear();
    m_queuedFloats.clear();
    m_randomRequests.clear();
    SeedRandom(1);
    SetConVar("volume", 1.0f);
    SetConVar("suitvolume", 1.0f);
    // The local player exists from the start, as entity 1 at the origin.
    SetEntity(1, 0, 0, 0, 0);
    m_localPlayer = 1;
}

void HostSimulator::SetEcho(bool echo) { m_echo = echo; }

void HostSimulator::OnPrint(int entry, const std::string& text) {
    (entry == 1 ? m_prints : m_altPrints).push_back(text);
    m_allPrints.push_back(text);
    if (m_echo) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

std::string HostSimulator::AllPrints() const {
    std::string all;
    for (const auto& p : m_allPrints) all += p;
    return all;
}

bool HostSimulator::Printed(const std::string& text) const {
    return std::find(m_allPrints.begin(), m_allPrints.end(), text) != m_allPrints.end();
}

void HostSimulator::ClearPrints() {
    m_prints.clear();
    m_altPrints.clear();
    m_allPrints.clear();
}

void HostSimulator::ClearSent() {
    m_sent.clear();
    m_playbacks.clear();
    m_deliveredMessages = m_deliveredEvents = 0;
    m_bytesSent = 0;
}

// ---- server side ----

int HostSimulator::OnRegisterMessage(const char* name, int) {
    std::string key = name ? name : "";
    auto it = m_messageIds.find(key);
    if (it != m_messageIds.end()) return it->second;
    int id = 64 + static_cast<int>(m_messageIds.size());  // ids below 64 belong to the engine
    m_messageIds[key] = id;
    m_messageNames[id] = key;
    return id;
}

unsigned short HostSimulator::OnPrecacheEvent(int, const char* name) {
    std::string key = name ? name : "";
    auto it = m_eventIndices.find(key);
    if (it != m_eventIndices.end()) return it->second;
    auto index = static_cast<unsigned short>(1 + m_eventIndices.size());
    m_eventIndices[key] = index;
    m_eventNames[index] = key;
    return index;
}

void HostSimulator::OnBeginMessage(int destination, int id, const float* origin, void* entity) {
    if (m_messageOpen) {
        std::fprintf(stderr, "host simulator: BeginUserMessage while a message is open\n");
        std::abort();
    }
    m_messageOpen = true;
    m_current = SentMessage{};
    m_current.destination = destination;
    m_current.id = id;
    auto name = m_messageNames.find(id);
    m_current.name = name == m_messageNames.end() ? "" : name->second;
    m_current.hasOrigin = origin != nullptr;
    if (origin) std::copy(origin, origin + 3, m_current.origin);
    m_current.entityArgumentNull = entity == nullptr;
}

void HostSimulator::OnEndMessage() {
    if (!m_messageOpen) {
        std::fprintf(stderr, "host simulator: EndUserMessage without BeginUserMessage\n");
        std::abort();
    }
    m_messageOpen = false;
    m_bytesSent += m_current.body.size();
    m_sent.push_back(m_current);
}

void HostSimulator::OnWriteByte(int value) {
    if (!m_messageOpen) std::abort();
    m_current.body.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void HostSimulator::OnWriteInt32(int value) {
    if (!m_messageOpen) std::abort();
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) m_current.body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void HostSimulator::OnWriteString(const char* text) {
    if (!m_messageOpen) std::abort();
    if (text)
        for (const char* c = text; *c; ++c) m_current.body.push_back(static_cast<std::uint8_t>(*c));
    m_current.body.push_back(0);
}

void* HostSimulator::OnEntityHandle(int entity) {
    auto [it, inserted] = m_entityHandles.emplace(entity, entity);
    return &it->second;
}

void HostSimulator::OnPlayback(const EventPlayback& playback) {
    EventPlayback p = playback;
    p.invokerEntity = p.invoker ? *static_cast<int*>(p.invoker) : 0;
    m_playbacks.push_back(p);
}

// ---- delivery ----

int HostSimulator::Pump() {
    int delivered = 0;
    // Messages and events go out in the order they were made.
    while (m_deliveredMessages < m_sent.size() || m_deliveredEvents < m_playbacks.size()) {
        if (m_deliveredMessages < m_sent.size()) {
            SentMessage m = m_sent[m_deliveredMessages++];
            DeliverMessage(m.name, m.body);
            ++delivered;
        }
        if (m_deliveredEvents < m_playbacks.size()) {
            EventPlayback e = m_playbacks[m_deliveredEvents++];
            auto name = m_eventNames.find(e.eventIndex);
            DeliverEvent(name == m_eventNames.end() ? "" : name->second, e.invokerEntity,
                         e.origin[0], e.origin[1], e.origin[2], e.iparam1);
            ++delivered;
        }
    }
    return delivered;
}

int HostSimulator::DeliverMessage(const std::string& name, const std::vector<std::uint8_t>& body) {
    auto hook = m_messageHooks.find(name);
    if (hook == m_messageHooks.end()) return 0;
    // The handler gets its own copy, exactly body.size() bytes long.
    std::vector<std::uint8_t> copy(body);
    return hook->second(name.c_str(), static_cast<int>(copy.size()), copy.empty() ? nullptr : copy.data());
}

void HostSimulator::DeliverEvent(const std::string& name, int entity, float x, float y, float z,
                                 int iparam1) {
    auto hook = m_eventHooks.find(name);
    if (hook == m_eventHooks.end()) return;
    hx::host::EventRecord record{};
    record.entity = entity;
    record.origin = {x, y, z};
    record.iparam1 = iparam1;
    hook->second(&record);
}

// ---- client side ----

int HostSimulator::OnHookMessage(const char* name, int (*handler)(const char*, int, void*)) {
    ++m_messageHookCalls;
    m_messageHooks[name ? name : ""] = handler;  // a second hook replaces the first
    return 1;
}

void HostSimulator::OnHookEvent(const char* name, void (*callback)(void*)) {
    ++m_eventHookCalls;
    m_eventHooks[name ? name : ""] = callback;
}

bool HostSimulator::HasMessageHook(const std::string& name) const { return m_messageHooks.count(name) > 0; }
bool HostSimulator::HasEventHook(const std::string& name) const { return m_eventHooks.count(name) > 0; }

void HostSimulator::SetEntity(int index, float x, float y, float z, std::int32_t compareValue) {
    auto& record = m_entities[index];
    record = hx::host::EntityRecord{};
    record.origin = {x, y, z};
    record.compareValue = compareValue;
}

void HostSimulator::SetEntityOrigin(int index, float x, float y, float z) {
    auto it = m_entities.find(index);
    if (it == m_entities.end()) return SetEntity(index, x, y, z, 0);
    it->second.origin = {x, y, z};
}

void HostSimulator::SetEntityCompareValue(int index, std::int32_t value) {
    auto it = m_entities.find(index);
    if (it == m_entities.end()) return SetEntity(index, 0, 0, 0, value);
    it->second.compareValue = value;
}

void HostSimulator::RemoveEntity(int index) { m_entities.erase(index); }

void* HostSimulator::EntityRecord(int index) {
    auto it = m_entities.find(index);
    return it == m_entities.end() ? nullptr : &it->second;
}

void HostSimulator::SetLocalPlayer(int entityIndex) {
    if (!m_entities.count(entityIndex)) SetEntity(entityIndex, 0, 0, 0, 0);
    m_localPlayer = entityIndex;
}

void HostSimulator::ClearLocalPlayer() { m_localPlayer = -1; }

void* HostSimulator::OnLocalPlayer() { return m_localPlayer < 0 ? nullptr : EntityRecord(m_localPlayer); }

void* HostSimulator::OnEntityRecordByIndex(int entity) { return EntityRecord(entity); }

void HostSimulator::SeedRandom(std::uint32_t seed) { m_randomState = 0x9E3779B97F4A7C15ULL ^ seed; }

namespace {
// splitmix64: small, fast and the same on every machine.
std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

float HostSimulator::OnRandomFloat(float low, float high) {
    float result;
    if (!m_queuedFloats.empty()) {
        result = m_queuedFloats.front();
        m_queuedFloats.erase(m_queuedFloats.begin());
    } else {
        double unit = static_cast<double>(NextRandom(m_randomState) >> 11) * 0x1.0p-53;
        result = static_cast<float>(low + (static_cast<double>(high) - low) * unit);
    }
    m_randomRequests.push_back({true, low, high, result});
    return result;
}

int HostSimulator::OnRandomInt(int low, int high) {
    int result;
    if (!m_queuedInts.empty()) {
        result = m_queuedInts.front();
        m_queuedInts.erase(m_queuedInts.begin());
        result = std::clamp(result, std::min(low, high), std::max(low, high));
    } else if (high <= low) {
        result = low;
    } else {
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
        result = static_cast<int>(low + static_cast<std::int64_t>(NextRandom(m_randomState) % span));
    }
    m_randomRequests.push_back({false, static_cast<double>(low), static_cast<double>(high),
                               static_cast<double>(result)});
    return result;
}

void HostSimulator::SetConVar(const std::string& name, float value) {
    m_conVars[name].value = value;  // a new record starts zeroed
}

void HostSimulator::RemoveConVar(const std::string& name) { m_conVars.erase(name); }

void* HostSimulator::OnFindConVar(const char* name) {
    ++m_conVarLookups;
    auto it = m_conVars.find(name ? name : "");
    return it == m_conVars.end() ? nullptr : &it->second;
}

// ---- file system ----

void HostSimulator::SetGameDirectory(const std::string& dir) {
    m_gameDirectory = dir;
    PushFileSystemGameDirectory();
}

bool HostSimulator::LoadFileSystemModule(const std::string& path) {
    std::string error;
    m_fileSystemModule = OpenModule(path, ModuleScope::kGlobal, error);
    if (!m_fileSystemModule) return false;
    PushFileSystemGameDirectory();
    return true;
}

void HostSimulator::PushFileSystemGameDirectory() {
    if (!m_fileSystemModule) return;
    using SetDirFn = void (*)(const char*);
    if (auto set = reinterpret_cast<SetDirFn>(ModuleExport(m_fileSystemModule, "FileSystem_SetGameDirectory")))
        set(m_gameDirectory.c_str());
}

}  // namespace hxsim

// Found by name by the stand-in file system module (HostSimulatorExports.h).
#if defined(_WIN32)
extern "C" __declspec(dllexport) const char* HostSimulator_GameDirectory() {
#else
extern "C" __attribute__((visibility("default"))) const char* HostSimulator_GameDirectory() {
#endif
    return hxsim::HostSimulator::Get().GameDirectory().c_str();
}
