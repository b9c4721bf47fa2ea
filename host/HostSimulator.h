// A host engine for tests and tools: fills the console, server and client
// tables the library expects, records what the library asks of it, and
// delivers server messages and events to the client's hooks when pumped.
// There is one host per process, as the tables are plain function addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hostabi/HostAbi.h"

namespace hxsim {

struct SentMessage {
    int destination = 0;
    int id = 0;
    std::string name;  // registered name of the id ("" when unknown)
    bool hasOrigin = false;
    float origin[3] = {0, 0, 0};
    bool entityArgumentNull = true;
    std::vector<std::uint8_t> body;
};

struct EventPlayback {
    int flags = 0;
    void* invoker = nullptr;
    int invokerEntity = 0;  // entity index behind the invoker handle, 0 for none
    unsigned short eventIndex = 0;
    float delay = 0;
    float origin[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};
    float fparam1 = 0, fparam2 = 0;
    int iparam1 = 0, iparam2 = 0, bparam1 = 0, bparam2 = 0;
};

struct RandomRequest {
    bool isFloat = false;
    double low = 0, high = 0;
    double result = 0;
};

class HostSimulator {
public:
    static HostSimulator& Get();

    // Tables to hand to the library (entries not listed by the library's
    // host interface are traps that abort with the entry's name).
    void* ConsoleTable();
    void* ServerTable();
    void* ClientTable();

    // Back to a clean state: no records, messages, hooks or prints.
    void Reset();

    // Console.
    void SetEcho(bool echo);
    const std::vector<std::string>& Prints() const { return prints_; }      // entry 1
    const std::vector<std::string>& AltPrints() const { return altPrints_; }  // entry 2
    std::string AllPrints() const;  // entry 1 and 2 interleaved, in order
    bool Printed(const std::string& text) const;  // any entry-1 or entry-2 print equal to text
    void ClearPrints();

    // Server side.
    const std::map<std::string, int>& RegisteredMessages() const { return messageIds_; }
    const std::map<std::string, unsigned short>& PrecachedEvents() const { return eventIndices_; }
    const std::vector<SentMessage>& SentMessages() const { return sent_; }
    const std::vector<EventPlayback>& Playbacks() const { return playbacks_; }
    std::uint64_t BytesSent() const { return bytesSent_; }
    void ClearSent();

    // Delivery of everything sent since the last pump to the client's hooks.
    // Returns the number of messages and events delivered.
    int Pump();

    // Client side.
    bool HasMessageHook(const std::string& name) const;
    bool HasEventHook(const std::string& name) const;
    int MessageHookCount() const { return messageHookCalls_; }
    int EventHookCount() const { return eventHookCalls_; }
    // Deliver a raw user message body or event record directly.
    int DeliverMessage(const std::string& name, const std::vector<std::uint8_t>& body);
    void DeliverEvent(const std::string& name, int entity, float x, float y, float z, int iparam1);

    void SetEntity(int index, float x, float y, float z, std::int32_t compareValue = 0);
    void SetEntityOrigin(int index, float x, float y, float z);
    void SetEntityCompareValue(int index, std::int32_t value);
    void RemoveEntity(int index);
    void* EntityRecord(int index);  // null when unknown
    // The local player's record; with no local player the host returns null.
    void SetLocalPlayer(int entityIndex);
    void ClearLocalPlayer();

    void SetTime(float time) { time_ = time; }
    void AdvanceTime(float dt) { time_ += dt; }
    float Time() const { return time_; }

    void SeedRandom(std::uint32_t seed);
    // Results to give before falling back on the generator (clamped to bounds).
    void QueueRandomInt(int value) { queuedInts_.push_back(value); }
    void QueueRandomFloat(float value) { queuedFloats_.push_back(value); }
    const std::vector<RandomRequest>& RandomRequests() const { return randomRequests_; }
    void ClearRandomRequests() { randomRequests_.clear(); }

    void SetGameDirectory(const std::string& dir);
    const std::string& GameDirectory() const { return gameDirectory_; }

    void SetConVar(const std::string& name, float value);
    void RemoveConVar(const std::string& name);
    int ConVarLookups() const { return conVarLookups_; }

    // Loads the host's file system module by path, as the engine does before
    // any game module starts, and points it at the game directory.
    bool LoadFileSystemModule(const std::string& path);

    // Callbacks from the table entries (public so the entry functions reach them).
    void OnPrint(int entry, const std::string& text);
    void OnBeginMessage(int destination, int id, const float* origin, void* entity);
    void OnEndMessage();
    void OnWriteByte(int value);
    void OnWriteInt32(int value);
    void OnWriteString(const char* text);
    void* OnEntityHandle(int entity);
    int OnRegisterMessage(const char* name, int bodySize);
    unsigned short OnPrecacheEvent(int type, const char* name);
    void OnPlayback(const EventPlayback& playback);
    int OnHookMessage(const char* name, int (*handler)(const char*, int, void*));
    void OnHookEvent(const char* name, void (*callback)(void*));
    void* OnLocalPlayer();
    void* OnEntityRecordByIndex(int entity);
    float OnRandomFloat(float low, float high);
    int OnRandomInt(int low, int high);
    const char* OnGameDirectory() const { return gameDirectory_.c_str(); }
    void* OnFindConVar(const char* name);

private:
    HostSimulator();
    void PushFileSystemGameDirectory();

    bool echo_ = false;
    std::vector<std::string> prints_, altPrints_, allPrints_;

    std::map<std::string, int> messageIds_;
    std::map<int, std::string> messageNames_;
    std::map<std::string, unsigned short> eventIndices_;
    std::map<unsigned short, std::string> eventNames_;
    bool messageOpen_ = false;
    SentMessage current_;
    std::vector<SentMessage> sent_;
    std::vector<EventPlayback> playbacks_;
    std::size_t deliveredMessages_ = 0, deliveredEvents_ = 0;
    std::uint64_t bytesSent_ = 0;

    std::map<std::string, int (*)(const char*, int, void*)> messageHooks_;
    std::map<std::string, void (*)(void*)> eventHooks_;
    int messageHookCalls_ = 0, eventHookCalls_ = 0;

    std::map<int, hx::host::EntityRecord> entities_;  // nodes stay put: the library holds their addresses
    std::map<int, int> entityHandles_;  // handle storage: index -> index
    std::map<std::string, hx::host::ConVarRecord> conVars_;
    int conVarLookups_ = 0;
    int localPlayer_ = -1;
    float time_ = 0.0f;
    std::uint64_t randomState_ = 1;
    std::vector<int> queuedInts_;
    std::vector<float> queuedFloats_;
    std::vector<RandomRequest> randomRequests_;
    std::string gameDirectory_ = ".";
    void* fileSystemModule_ = nullptr;
};

}  // namespace hxsim
