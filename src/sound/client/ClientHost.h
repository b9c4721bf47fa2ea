// The client engine entries the client sound system calls, and the two
// console variables it reads. An entry of a table that was never connected
// answers as a host with nothing to offer would (no record, time 0, the low
// bound), so the system can be driven before the client connects.
#pragma once

#include "hostlink/HostRecords.h"
#include "hostlink/HostTables.h"

namespace hx::client {

inline void HookUserMessage(const char* name, host::UserMessageHandler handler) {
    if (auto hook = host::Entry<host::kHookUserMessage>())
        hook(name, handler);
}

inline void HookEngineEvent(const char* name, host::EngineEventCallback callback) {
    if (auto hook = host::Entry<host::kHookEngineEvent>())
        hook(name, callback);
}

// The local player's entity record, or null (before the player exists).
inline const void* LocalPlayerRecord() {
    auto entry = host::Entry<host::kLocalPlayerRecord>();
    return entry ? entry() : nullptr;
}

inline const void* EntityRecord(int entity) {
    auto entry = host::Entry<host::kEntityRecordByIndex>();
    return entry ? entry(entity) : nullptr;
}

inline float HostTime() {
    auto entry = host::Entry<host::kHostTime>();
    return entry ? entry() : 0.0f;
}

inline float RandomFloat(float low, float high) {
    auto entry = host::Entry<host::kRandomFloatInRange>();
    return entry ? entry(low, high) : low;
}

inline int RandomInt(int low, int high) {
    auto entry = host::Entry<host::kRandomIntInRange>();
    return entry ? entry(low, high) : low;
}

inline void* FindConsoleVariable(const char* name) {
    auto entry = host::Entry<host::kFindConsoleVariable>();
    return entry ? entry(name) : nullptr;
}

// Handles of "volume" and "suitvolume", fetched by Init (null: unknown).
extern void* g_VolumeVariable;
extern void* g_SuitVolumeVariable;

// The variable's current value; a variable the host does not know counts as 1.
inline float ConsoleVariableValue(const void* handle) {
    return handle ? host::ConVarValue(handle) : 1.0f;
}

// A 0..1 setting as volume points 0..100.
inline float VolumePoints(float value) {
    if (!(value > 0.0f)) return 0.0f;  // NaN counts as silence
    if (value > 1.0f) return 100.0f;
    return value * 100.0f;
}

}  // namespace hx::client
