// A simulated host engine for a game module's own tests: it hands out the
// console, server and client tables a game module passes to the library,
// holds entity records and console variables, records what the library
// printed and sent, and delivers the server's messages and events to the
// client's hooks. One host per process (the tables are plain function
// addresses). Standard library only; C++11 and later.
//
// Link hx_shared::host_simulator (CMake) or `pkg-config --libs
// hx_host_simulator`; docs/host-abi.md describes the entries it implements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hxsim {

// One user message the server sent (BeginUserMessage to EndUserMessage).
struct SentMessage {
    int destination = 0;
    int id = 0;
    std::string name;  // registered name of the id ("" when unknown)
    bool hasOrigin = false;
    float origin[3] = {0, 0, 0};
    bool entityArgumentNull = true;
    std::vector<std::uint8_t> body;
};

// One engine event playback, its twelve arguments as the server passed them.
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

// One draw from the host's random entries and what it gave.
struct RandomRequest {
    bool isFloat = false;
    double low = 0, high = 0;
    double result = 0;
};

namespace host {

// Back to the start: no records, hooks, prints, messages or events; console
// variables "volume" and "suitvolume" at 1; the local player is entity 1 at
// the origin; the clock at 0; the random generator seeded with 1. The game
// directory and the file system module stay.
void Reset();

// The tables to pass to ConnectConsole, ConnectServerEngine and
// ConnectClientEngine. An entry the library must not call aborts, naming it.
void* ConsoleTable();
void* ServerTable();
void* ClientTable();

// The game directory (client entry 71, and the file system module's root).
void SetGameDirectory(const std::string& directory);
// Loads the host's file system module by path, as the engine does before a
// game module starts; false when it does not load.
bool LoadFileSystemModule(const std::string& path);

// Entity records (client entries 51, 53): origin and the compared integer.
void SetEntity(int index, float x, float y, float z, std::int32_t compareValue = 0);
void SetEntityOrigin(int index, float x, float y, float z);
void RemoveEntity(int index);
void SetLocalPlayer(int index);  // made at the origin if unknown

// Console variables (client entry 72); a removed one is not found.
void SetConVar(const std::string& name, float value);
void RemoveConVar(const std::string& name);

// The clock (client entry 54) and the random entries (67, 68).
void SetTime(float time);
void AdvanceTime(float seconds);
void SeedRandom(std::uint32_t seed);
void QueueRandomInt(int value);      // given before the generator, clamped to the bounds
void QueueRandomFloat(float value);  // given before the generator
const std::vector<RandomRequest>& RandomRequests();

// What the library printed: console entry 1, entry 2, and both in order.
const std::vector<std::string>& Prints();
const std::vector<std::string>& AltPrints();
std::string AllPrints();
bool Printed(const std::string& text);  // one print equal to text
void ClearPrints();
void SetEcho(bool echo);  // also write every print to standard output

// What the server registered and sent.
int RegisteredMessageId(const std::string& name);             // -1 when not registered
int PrecachedEventIndex(const std::string& name);             // -1 when not precached
const std::vector<SentMessage>& SentMessages();
const std::vector<EventPlayback>& Playbacks();
void ClearSent();

// Delivery to the client: everything sent since the last pump, in order;
// returns how many messages and events went out.
int Pump();
bool HasMessageHook(const std::string& name);
bool HasEventHook(const std::string& name);
// A user message body or an event, as if the server had sent it; a message
// returns its handler's result (0 when nothing hooks the name).
int DeliverMessage(const std::string& name, const std::vector<std::uint8_t>& body);
void DeliverEvent(const std::string& name, int entity, float x, float y, float z, int iparam1);

}  // namespace host
}  // namespace hxsim
