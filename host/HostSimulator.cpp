#include "HostSimulator.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    prints_.clear();
    altPrints_.clear();
    allPrints_.clear();
    messageIds_.clear();
    messageNames_.clear();
    eventIndices_.clear();
    eventNames_.clear();
    messageOpen_ = false;
    current_ = SentMessage{};
    sent_.clear();
    playbacks_.clear();
    deliveredMessages_ = deliveredEvents_ = 0;
    bytesSent_ = 0;
    messageHooks_.clear();
    eventHooks_.clear();
    messageHookCalls_ = eventHookCalls_ = 0;
    entities_.clear();
    conVars_.clear();
    conVarLookups_ = 0;
    time_ = 0.0f;
    queuedInts_.clear();
    queuedFloats_.clear();
    randomRequests_.clear();
    SeedRandom(1);
    SetConVar("volume", 1.0f);
    SetConVar("suitvolume", 1.0f);
    // The local player exists from the start, as entity 1 at the origin.
    SetEntity(1, 0, 0, 0, 0);
    localPlayer_ = 1;
}

void HostSimulator::SetEcho(bool echo) { echo_ = echo; }

void HostSimulator::OnPrint(int entry, const std::string& text) {
    (entry == 1 ? prints_ : altPrints_).push_back(text);
    allPrints_.push_back(text);
    if (echo_) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

std::string HostSimulator::AllPrints() const {
    std::string all;
    for (const auto& p : allPrints_) all += p;
    return all;
}

bool HostSimulator::Printed(const std::string& text) const {
    return std::find(allPrints_.begin(), allPrints_.end(), text) != allPrints_.end();
}

void HostSimulator::ClearPrints() {
    prints_.clear();
    altPrints_.clear();
    allPrints_.clear();
}

void HostSimulator::ClearSent() {
    sent_.clear();
    playbacks_.clear();
    deliveredMessages_ = deliveredEvents_ = 0;
    bytesSent_ = 0;
}

// ---- server side ----

int HostSimulator::OnRegisterMessage(const char* name, int) {
    std::string key = name ? name : "";
    auto it = messageIds_.find(key);
    if (it != messageIds_.end()) return it->second;
    int id = 64 + static_cast<int>(messageIds_.size());  // ids below 64 belong to the engine
    messageIds_[key] = id;
    messageNames_[id] = key;
    return id;
}

unsigned short HostSimulator::OnPrecacheEvent(int, const char* name) {
    std::string key = name ? name : "";
    auto it = eventIndices_.find(key);
    if (it != eventIndices_.end()) return it->second;
    auto index = static_cast<unsigned short>(1 + eventIndices_.size());
    eventIndices_[key] = index;
    eventNames_[index] = key;
    return index;
}

void HostSimulator::OnBeginMessage(int destination, int id, const float* origin, void* entity) {
    if (messageOpen_) {
        std::fprintf(stderr, "host simulator: BeginUserMessage while a message is open\n");
        std::abort();
    }
    messageOpen_ = true;
    current_ = SentMessage{};
    current_.destination = destination;
    current_.id = id;
    auto name = messageNames_.find(id);
    current_.name = name == messageNames_.end() ? "" : name->second;
    current_.hasOrigin = origin != nullptr;
    if (origin) std::copy(origin, origin + 3, current_.origin);
    current_.entityArgumentNull = entity == nullptr;
}

void HostSimulator::OnEndMessage() {
    if (!messageOpen_) {
        std::fprintf(stderr, "host simulator: EndUserMessage without BeginUserMessage\n");
        std::abort();
    }
    messageOpen_ = false;
    bytesSent_ += current_.body.size();
    sent_.push_back(current_);
}

void HostSimulator::OnWriteByte(int value) {
    if (!messageOpen_) std::abort();
    current_.body.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void HostSimulator::OnWriteInt32(int value) {
    if (!messageOpen_) std::abort();
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) current_.body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void HostSimulator::OnWriteString(const char* text) {
    if (!messageOpen_) std::abort();
    if (text)
        for (const char* c = text; *c; ++c) current_.body.push_back(static_cast<std::uint8_t>(*c));
    current_.body.push_back(0);
}

void* HostSimulator::OnEntityHandle(int entity) {
    auto [it, inserted] = entityHandles_.emplace(entity, entity);
    return &it->second;
}

void HostSimulator::OnPlayback(const EventPlayback& playback) {
    EventPlayback p = playback;
    p.invokerEntity = p.invoker ? *static_cast<int*>(p.invoker) : 0;
    playbacks_.push_back(p);
}

// ---- delivery ----

int HostSimulator::Pump() {
    int delivered = 0;
    // Messages and events go out in the order they were made.
    while (deliveredMessages_ < sent_.size() || deliveredEvents_ < playbacks_.size()) {
        if (deliveredMessages_ < sent_.size()) {
            SentMessage m = sent_[deliveredMessages_++];
            DeliverMessage(m.name, m.body);
            ++delivered;
        }
        if (deliveredEvents_ < playbacks_.size()) {
            EventPlayback e = playbacks_[deliveredEvents_++];
            auto name = eventNames_.find(e.eventIndex);
            DeliverEvent(name == eventNames_.end() ? "" : name->second, e.invokerEntity,
                         e.origin[0], e.origin[1], e.origin[2], e.iparam1);
            ++delivered;
        }
    }
    return delivered;
}

int HostSimulator::DeliverMessage(const std::string& name, const std::vector<std::uint8_t>& body) {
    auto hook = messageHooks_.find(name);
    if (hook == messageHooks_.end()) return 0;
    // The handler gets its own copy, exactly body.size() bytes long.
    std::vector<std::uint8_t> copy(body);
    return hook->second(name.c_str(), static_cast<int>(copy.size()), copy.empty() ? nullptr : copy.data());
}

void HostSimulator::DeliverEvent(const std::string& name, int entity, float x, float y, float z,
                                 int iparam1) {
    auto hook = eventHooks_.find(name);
    if (hook == eventHooks_.end()) return;
    hx::host::EventRecord record{};
    record.entity = entity;
    record.origin = {x, y, z};
    record.iparam1 = iparam1;
    hook->second(&record);
}

// ---- client side ----

int HostSimulator::OnHookMessage(const char* name, int (*handler)(const char*, int, void*)) {
    ++messageHookCalls_;
    messageHooks_[name ? name : ""] = handler;  // a second hook replaces the first
    return 1;
}

void HostSimulator::OnHookEvent(const char* name, void (*callback)(void*)) {
    ++eventHookCalls_;
    eventHooks_[name ? name : ""] = callback;
}

bool HostSimulator::HasMessageHook(const std::string& name) const { return messageHooks_.count(name) > 0; }
bool HostSimulator::HasEventHook(const std::string& name) const { return eventHooks_.count(name) > 0; }

void HostSimulator::SetEntity(int index, float x, float y, float z, std::int32_t compareValue) {
    auto& record = entities_[index];
    record = hx::host::EntityRecord{};
    record.origin = {x, y, z};
    record.compareValue = compareValue;
}

void HostSimulator::SetEntityOrigin(int index, float x, float y, float z) {
    auto it = entities_.find(index);
    if (it == entities_.end()) return SetEntity(index, x, y, z, 0);
    it->second.origin = {x, y, z};
}

void HostSimulator::SetEntityCompareValue(int index, std::int32_t value) {
    auto it = entities_.find(index);
    if (it == entities_.end()) return SetEntity(index, 0, 0, 0, value);
    it->second.compareValue = value;
}

void HostSimulator::RemoveEntity(int index) { entities_.erase(index); }

void* HostSimulator::EntityRecord(int index) {
    auto it = entities_.find(index);
    return it == entities_.end() ? nullptr : &it->second;
}

void HostSimulator::SetLocalPlayer(int entityIndex) {
    if (!entities_.count(entityIndex)) SetEntity(entityIndex, 0, 0, 0, 0);
    localPlayer_ = entityIndex;
}

void HostSimulator::ClearLocalPlayer() { localPlayer_ = -1; }

void* HostSimulator::OnLocalPlayer() { return localPlayer_ < 0 ? nullptr : EntityRecord(localPlayer_); }

void* HostSimulator::OnEntityRecordByIndex(int entity) { return EntityRecord(entity); }

void HostSimulator::SeedRandom(std::uint32_t seed) { randomState_ = 0x9E3779B97F4A7C15ULL ^ seed; }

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
    if (!queuedFloats_.empty()) {
        result = queuedFloats_.front();
        queuedFloats_.erase(queuedFloats_.begin());
    } else {
        double unit = static_cast<double>(NextRandom(randomState_) >> 11) * 0x1.0p-53;
        result = static_cast<float>(low + (static_cast<double>(high) - low) * unit);
    }
    randomRequests_.push_back({true, low, high, result});
    return result;
}

int HostSimulator::OnRandomInt(int low, int high) {
    int result;
    if (!queuedInts_.empty()) {
        result = queuedInts_.front();
        queuedInts_.erase(queuedInts_.begin());
        result = std::clamp(result, std::min(low, high), std::max(low, high));
    } else if (high <= low) {
        result = low;
    } else {
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
        result = static_cast<int>(low + static_cast<std::int64_t>(NextRandom(randomState_) % span));
    }
    randomRequests_.push_back({false, static_cast<double>(low), static_cast<double>(high),
                               static_cast<double>(result)});
    return result;
}

void HostSimulator::SetConVar(const std::string& name, float value) {
    conVars_[name].value = value;  // a new record starts zeroed
}

void HostSimulator::RemoveConVar(const std::string& name) { conVars_.erase(name); }

void* HostSimulator::OnFindConVar(const char* name) {
    ++conVarLookups_;
    auto it = conVars_.find(name ? name : "");
    return it == conVars_.end() ? nullptr : &it->second;
}

// ---- file system ----

void HostSimulator::SetGameDirectory(const std::string& dir) {
    gameDirectory_ = dir;
    PushFileSystemGameDirectory();
}

bool HostSimulator::LoadFileSystemModule(const std::string& path) {
    fileSystemModule_ = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!fileSystemModule_) return false;
    PushFileSystemGameDirectory();
    return true;
}

void HostSimulator::PushFileSystemGameDirectory() {
    if (!fileSystemModule_) return;
    using SetDirFn = void (*)(const char*);
    if (auto set = reinterpret_cast<SetDirFn>(dlsym(fileSystemModule_, "FileSystem_SetGameDirectory")))
        set(gameDirectory_.c_str());
}

}  // namespace hxsim
