// The installed simulator API over the one HostSimulator of the process.
#include "public/SimulatedHost.h"

#include "HostSimulator.h"

namespace hxsim::host {
namespace {

// The first call builds the simulator, whose constructor runs its own Reset, so any function below
// may come first.
HostSimulator& Sim() { return HostSimulator::Get(); }

template <class Map>
int Find(const Map& map, const std::string& name) {
    // Message ids start at 64 and event indices at 1, so -1 can't be mistaken for a real one.
    auto it = map.find(name);
    return it == map.end() ? -1 : static_cast<int>(it->second);
}

}  // namespace

// The echo setting survives too. Entity and console variable records are destroyed, so pointers
// obtained before this call must be fetched again.
void Reset() { Sim().Reset(); }

void* ConsoleTable() { return Sim().ConsoleTable(); }
void* ServerTable() { return Sim().ServerTable(); }
void* ClientTable() { return Sim().ClientTable(); }

// May come before or after LoadFileSystemModule: each passes the directory on once a module is
// loaded.
void SetGameDirectory(const std::string& directory) { Sim().SetGameDirectory(directory); }
bool LoadFileSystemModule(const std::string& path) { return Sim().LoadFileSystemModule(path); }

void SetEntity(int index, float x, float y, float z, std::int32_t compareValue) {
    Sim().SetEntity(index, x, y, z, compareValue);
}
// Keeps the compare value of a known entity, where SetEntity overwrites the whole record.
void SetEntityOrigin(int index, float x, float y, float z) { Sim().SetEntityOrigin(index, x, y, z); }
void RemoveEntity(int index) { Sim().RemoveEntity(index); }
void SetLocalPlayer(int index) { Sim().SetLocalPlayer(index); }

void SetConVar(const std::string& name, float value) { Sim().SetConVar(name, value); }
void RemoveConVar(const std::string& name) { Sim().RemoveConVar(name); }

void SetTime(float time) { Sim().SetTime(time); }
void AdvanceTime(float seconds) { Sim().AdvanceTime(seconds); }
void SeedRandom(std::uint32_t seed) { Sim().SeedRandom(seed); }
// With 9 queued, a draw between 1 and 4 gives 4; the generator doesn't advance for it.
void QueueRandomInt(int value) { Sim().QueueRandomInt(value); }
void QueueRandomFloat(float value) { Sim().QueueRandomFloat(value); }
const std::vector<RandomRequest>& RandomRequests() { return Sim().RandomRequests(); }

// A reference to the live list, which ClearPrints and Reset empty; copy it to keep the prints.
const std::vector<std::string>& Prints() { return Sim().Prints(); }
const std::vector<std::string>& AltPrints() { return Sim().AltPrints(); }
std::string AllPrints() { return Sim().AllPrints(); }
bool Printed(const std::string& text) { return Sim().Printed(text); }
void ClearPrints() { Sim().ClearPrints(); }
void SetEcho(bool echo) { Sim().SetEcho(echo); }

int RegisteredMessageId(const std::string& name) { return Find(Sim().RegisteredMessages(), name); }
int PrecachedEventIndex(const std::string& name) { return Find(Sim().PrecachedEvents(), name); }
const std::vector<SentMessage>& SentMessages() { return Sim().SentMessages(); }
const std::vector<EventPlayback>& Playbacks() { return Sim().Playbacks(); }
// Also drops what was not yet pumped; registered ids and hooks stay.
void ClearSent() { Sim().ClearSent(); }

// Counts items that no hook takes, and also delivers what a handler sends meanwhile.
int Pump() { return Sim().Pump(); }
bool HasMessageHook(const std::string& name) { return Sim().HasMessageHook(name); }
bool HasEventHook(const std::string& name) { return Sim().HasEventHook(name); }
// Leaves SentMessages alone; an empty body reaches the handler as size 0 and a null pointer.
int DeliverMessage(const std::string& name, const std::vector<std::uint8_t>& body) {
    return Sim().DeliverMessage(name, body);
}
void DeliverEvent(const std::string& name, int entity, float x, float y, float z, int iparam1) {
    Sim().DeliverEvent(name, entity, x, y, z, iparam1);
}

}  // namespace hxsim::host
