// The module's copies of the host's function tables, and typed access to the
// entries the library calls. Each table is an array of machine-word function
// addresses; entries are numbered from 0.
#pragma once

#include <cstdint>

namespace hx::host {

inline constexpr int kConsoleEntries = 7;
inline constexpr int kServerEntries = 158;
inline constexpr int kClientEntries = 134;

extern void* ConsoleInterface[kConsoleEntries];
extern void* ServerEngineFunctions[kServerEntries];
extern void* ClientEngineFunctions[kClientEntries];

// Console table.
enum ConsoleEntry : int {
    kConsolePrint = 1,     // void (const char* format, ...)
    kConsolePrintAlt = 2,  // void (const char* format, ...)
};

// Client engine table.
using UserMessageHandler = int (*)(const char* name, int size, void* body);
using EngineEventCallback = void (*)(void* eventRecord);
enum ClientEntry : int {
    kHookUserMessage = 18,      // int (const char* name, UserMessageHandler)
    kLocalPlayerRecord = 51,    // void* ()
    kEntityRecordByIndex = 53,  // void* (int entity)
    kHostTime = 54,             // float ()
    kRandomFloatInRange = 67,   // float (float low, float high)
    kRandomIntInRange = 68,     // int (int low, int high)
    kHookEngineEvent = 69,      // void (const char* name, EngineEventCallback)
    kGameDirectory = 71,        // const char* ()
    kFindConsoleVariable = 72,  // void* (const char* name)
};

// Server engine table.
enum ServerEntry : int {
    kBeginUserMessage = 46,     // void (int destination, int id, const float* origin, void* entity)
    kEndUserMessage = 47,       // void ()
    kWriteMessageByte = 48,     // void (int)
    kWriteMessageInt32 = 51,    // void (int)
    kWriteMessageString = 54,   // void (const char*)
    kEntityHandleOfIndex = 72,  // void* (int entity)
    kRegisterUserMessage = 75,  // int (const char* name, int bodySize)
    kPrecacheEngineEvent = 122, // unsigned short (int type, const char* name)
    kPlaybackEngineEvent = 123, // void (12 arguments, see PlaybackEngineEventFn)
};

using PrintFn = void (*)(const char* format, ...);
using HookUserMessageFn = int (*)(const char* name, UserMessageHandler handler);
using LocalPlayerRecordFn = void* (*)();
using EntityRecordByIndexFn = void* (*)(int entity);
using HostTimeFn = float (*)();
using RandomFloatInRangeFn = float (*)(float low, float high);
using RandomIntInRangeFn = int (*)(int low, int high);
using HookEngineEventFn = void (*)(const char* name, EngineEventCallback callback);
using GameDirectoryFn = const char* (*)();
using FindConsoleVariableFn = void* (*)(const char* name);

using BeginUserMessageFn = void (*)(int destination, int messageId, const float* origin,
                                    void* entity);
using EndUserMessageFn = void (*)();
using WriteMessageByteFn = void (*)(int value);
using WriteMessageInt32Fn = void (*)(int value);
using WriteMessageStringFn = void (*)(const char* text);
using EntityHandleOfIndexFn = void* (*)(int entity);
using RegisterUserMessageFn = int (*)(const char* name, int bodySize);
using PrecacheEngineEventFn = unsigned short (*)(int type, const char* name);
using PlaybackEngineEventFn = void (*)(int flags, void* invoker, unsigned short eventIndex,
                                       float delay, const float* origin, const float* angles,
                                       float fparam1, float fparam2, int iparam1, int iparam2,
                                       int bparam1, int bparam2);

template <class Fn>
inline Fn ConsoleEntryFn(int index) {
    return reinterpret_cast<Fn>(ConsoleInterface[index]);
}
template <class Fn>
inline Fn ClientEntryFn(int index) {
    return reinterpret_cast<Fn>(ClientEngineFunctions[index]);
}
template <class Fn>
inline Fn ServerEntryFn(int index) {
    return reinterpret_cast<Fn>(ServerEngineFunctions[index]);
}

// Copies a host table into the module's storage (null: nothing happens).
void CopyTable(void** destination, const void* source, int entries);

}  // namespace hx::host
