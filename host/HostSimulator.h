// A host engine for tests and tools: fills the console, server and client
// tables the library expects, records what the library asks of it, and
// delivers server messages and events to the client's hooks when pumped.
// There is one host per process, as the tables are plain function addresses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HostInterface.h"
#include "public/SimulatedHost.h"

namespace hxsim {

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
    const std::vector<std::string>& Prints() const { return m_prints; }      // entry 1
    const std::vector<std::string>& AltPrints() const { return m_altPrints; }  // entry 2
    std::string AllPrints() const;  // entry 1 and 2 interleaved, in order
    const std::vector<std::string>& PrintsInOrder() const { return m_allPrints; }  // the same, print by print
    bool Printed(const std::string& text) const;  // any entry-1 or entry-2 print equal to text
    void ClearPrints();

    // Server side.
    const std::map<std::string, int>& RegisteredMessages() const { return m_messageIds; }
    const std::map<std::string, unsigned short>& PrecachedEvents() const { return m_eventIndices; }
    const std::vector<SentMessage>& SentMessages() const { return m_sent; }
    const std::vector<EventPlayback>& Playbacks() const { return m_playbacks; }
    std::uint64_t BytesSent() const { return m_bytesSent; }
    void ClearSent();

    // Delivery of everything sent since the last pump to the client's hooks.
    // Returns the number of messages and events delivered.
    int Pump();

    // Client side.
    bool HasMessageHook(const std::string& name) const;
    bool HasEventHook(const std::string& name) const;
    int MessageHookCount() const { return m_messageHookCalls; }
    int EventHookCount() const { return m_eventHookCalls; }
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

    void SetTime(float time) { m_time = time; }
    void AdvanceTime(float dt) { m_time += dt; }
    float Time() const { return m_time; }

    void SeedRandom(std::uint32_t seed);
    // Results to give before falling back on the generator (clamped to bounds).
    void QueueRandomInt(int value) { m_queuedInts.push_back(value); }
    void QueueRandomFloat(float value) { m_queuedFloats.push_back(value); }
    const std::vector<RandomRequest>& RandomRequests() const { return m_randomRequests; }
    void ClearRandomRequests() { m_randomRequests.clear(); }

    void SetGameDirectory(const std::string& dir);
    const std::string& GameDirectory() const { return m_gameDirectory; }

    void SetConVar(const std::string& name, float value);
    void RemoveConVar(const std::string& name);
    int ConVarLookups() const { return m_conVarLookups; }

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
    const char* OnGameDirectory() const { return m_gameDirectory.c_str(); }
    void* OnFindConVar(const char* name);

private:
    HostSimulator();
    void PushFileSystemGameDirectory();

    bool m_echo = false;
    std::vector<std::string> m_prints, m_altPrints, m_allPrints;

    std::map<std::string, int> m_messageIds;
    std::map<int, std::string> m_messageNames;
    std::map<std::string, unsigned short> m_eventIndices;
    std::map<unsigned short, std::string> m_eventNames;
    bool m_messageOpen = false;
    SentMessage m_current;
    std::vector<SentMessage> m_sent;
    std::vector<EventPlayback> m_playbacks;
    std::size_t m_deliveredMessages = 0, m_deliveredEvents = 0;
    std::uint64_t m_bytesSent = 0;

    std::map<std::string, int (*)(const char*, int, void*)> m_messageHooks;
    std::map<std::string, void (*)(void*)> m_eventHooks;
    int m_messageHookCalls = 0, m_eventHookCalls = 0;

    std::map<int, hx::host::EntityRecord> m_entities;  // nodes stay put: the library holds their addresses
    std::map<int, int> m_entityHandles;  // handle storage: index -> index
    std::map<std::string, hx::host::ConVarRecord> m_conVars;
    int m_conVarLookups = 0;
    int m_localPlayer = -1;
    float m_time = 0.0f;
    std::uint64_t m_randomState = 1;
    std::vector<int> m_queuedInts;
    std::vector<float> m_queuedFloats;
    std::vector<RandomRequest> m_randomRequests;
    std::string m_gameDirectory = ".";
    void* m_fileSystemModule = nullptr;
};

}  // namespace hxsim
