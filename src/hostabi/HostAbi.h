// The host side of the binary interface, in one place: what the host engine
// hands in (three tables of plain functions, its entity, event and console
// variable records) and the file system module the library loads itself.
// The library and the host simulator both compile against this header.
//
// Table entries are numbered from 0; each used entry is listed with its
// signature. Every call is a plain C call: the caller removes the arguments.
// Record fields are 32-bit integers and floats at the byte offsets of the
// 32-bit host; the library reads them at those offsets on every target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hx::host {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the host speaks 32-bit int and float");

// ---- function tables ----

inline constexpr int kConsoleEntries = 7;
inline constexpr int kServerEntries = 158;
inline constexpr int kClientEntries = 134;

// Each table is an array of machine-word function addresses.
using ConsoleTable = std::array<void*, kConsoleEntries>;
using ServerTable = std::array<void*, kServerEntries>;
using ClientTable = std::array<void*, kClientEntries>;
static_assert(sizeof(void*) != 4 || (sizeof(ConsoleTable) == 28 && sizeof(ServerTable) == 632 &&
                                     sizeof(ClientTable) == 536),
              "a 32-bit host's tables are arrays of 4-byte addresses");

using UserMessageHandler = int (*)(const char* name, int size, void* body);
using EngineEventCallback = void (*)(void* eventRecord);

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

enum ConsoleEntry : int {
    kConsolePrint = 1,     // PrintFn: every message but the two below
    kConsolePrintAlt = 2,  // PrintFn: the missing-include and too-many-sounds messages
};

enum ClientEntry : int {
    kHookUserMessage = 18,      // HookUserMessageFn
    kLocalPlayerRecord = 51,    // LocalPlayerRecordFn: never null
    kEntityRecordByIndex = 53,  // EntityRecordByIndexFn: null for an unknown entity
    kHostTime = 54,             // HostTimeFn
    kRandomFloatInRange = 67,   // RandomFloatInRangeFn
    kRandomIntInRange = 68,     // RandomIntInRangeFn: both ends included
    kHookEngineEvent = 69,      // HookEngineEventFn
    kGameDirectory = 71,        // GameDirectoryFn
    kFindConsoleVariable = 72,  // FindConsoleVariableFn: a console variable record
};

enum ServerEntry : int {
    kBeginUserMessage = 46,     // BeginUserMessageFn: entity always null
    kEndUserMessage = 47,       // EndUserMessageFn
    kWriteMessageByte = 48,     // WriteMessageByteFn
    kWriteMessageInt32 = 51,    // WriteMessageInt32Fn: least significant byte first
    kWriteMessageString = 54,   // WriteMessageStringFn: the text and a zero byte
    kEntityHandleOfIndex = 72,  // EntityHandleOfIndexFn: the invoker of a playback
    kRegisterUserMessage = 75,  // RegisterUserMessageFn: body size -1 is variable
    kPrecacheEngineEvent = 122, // PrecacheEngineEventFn
    kPlaybackEngineEvent = 123, // PlaybackEngineEventFn
};

// The signature of each used entry, by entry: EntryType<kHostTime> is HostTimeFn.
template <auto Entry>
struct EntrySignature;
template <auto Entry>
using EntryType = typename EntrySignature<Entry>::Type;

template <> struct EntrySignature<kConsolePrint> { using Type = PrintFn; };
template <> struct EntrySignature<kConsolePrintAlt> { using Type = PrintFn; };
template <> struct EntrySignature<kHookUserMessage> { using Type = HookUserMessageFn; };
template <> struct EntrySignature<kLocalPlayerRecord> { using Type = LocalPlayerRecordFn; };
template <> struct EntrySignature<kEntityRecordByIndex> { using Type = EntityRecordByIndexFn; };
template <> struct EntrySignature<kHostTime> { using Type = HostTimeFn; };
template <> struct EntrySignature<kRandomFloatInRange> { using Type = RandomFloatInRangeFn; };
template <> struct EntrySignature<kRandomIntInRange> { using Type = RandomIntInRangeFn; };
template <> struct EntrySignature<kHookEngineEvent> { using Type = HookEngineEventFn; };
template <> struct EntrySignature<kGameDirectory> { using Type = GameDirectoryFn; };
template <> struct EntrySignature<kFindConsoleVariable> { using Type = FindConsoleVariableFn; };
template <> struct EntrySignature<kBeginUserMessage> { using Type = BeginUserMessageFn; };
template <> struct EntrySignature<kEndUserMessage> { using Type = EndUserMessageFn; };
template <> struct EntrySignature<kWriteMessageByte> { using Type = WriteMessageByteFn; };
template <> struct EntrySignature<kWriteMessageInt32> { using Type = WriteMessageInt32Fn; };
template <> struct EntrySignature<kWriteMessageString> { using Type = WriteMessageStringFn; };
template <> struct EntrySignature<kEntityHandleOfIndex> { using Type = EntityHandleOfIndexFn; };
template <> struct EntrySignature<kRegisterUserMessage> { using Type = RegisterUserMessageFn; };
template <> struct EntrySignature<kPrecacheEngineEvent> { using Type = PrecacheEngineEventFn; };
template <> struct EntrySignature<kPlaybackEngineEvent> { using Type = PlaybackEngineEventFn; };

// ---- records ----
// The fields the library reads, at their offsets; the rest of each record
// belongs to the host. The sizes are those our host simulator allocates.

struct Origin {
    float x, y, z;
};
static_assert(sizeof(Origin) == 12);

inline constexpr int kEntityCompareOffset = 700;  // int32 compared between two records
inline constexpr int kEntityOriginOffset = 2888;  // Origin
inline constexpr int kEntityRecordSize = 3072;

inline constexpr int kEventEntityOffset = 4;    // int32
inline constexpr int kEventOriginOffset = 8;    // Origin
inline constexpr int kEventIParam1Offset = 56;  // int32: the sound's index
inline constexpr int kEventRecordSize = 72;

inline constexpr int kConVarValueOffset = 12;  // float
inline constexpr int kConVarRecordSize = 32;

struct EntityRecord {
    std::byte hostOwned0[kEntityCompareOffset];
    std::int32_t compareValue;
    std::byte hostOwned1[kEntityOriginOffset - kEntityCompareOffset - 4];
    Origin origin;
    std::byte hostOwned2[kEntityRecordSize - kEntityOriginOffset - 12];
};
static_assert(offsetof(EntityRecord, compareValue) == kEntityCompareOffset);
static_assert(offsetof(EntityRecord, origin) == kEntityOriginOffset);
static_assert(sizeof(EntityRecord) == kEntityRecordSize);

struct EventRecord {
    std::int32_t hostOwned0;
    std::int32_t entity;
    Origin origin;
    std::byte hostOwned1[kEventIParam1Offset - kEventOriginOffset - 12];
    std::int32_t iparam1;
    std::byte hostOwned2[kEventRecordSize - kEventIParam1Offset - 4];
};
static_assert(offsetof(EventRecord, entity) == kEventEntityOffset);
static_assert(offsetof(EventRecord, origin) == kEventOriginOffset);
static_assert(offsetof(EventRecord, iparam1) == kEventIParam1Offset);
static_assert(sizeof(EventRecord) == kEventRecordSize);

struct ConVarRecord {
    std::byte hostOwned0[kConVarValueOffset];
    float value;
    std::byte hostOwned1[kConVarRecordSize - kConVarValueOffset - 4];
};
static_assert(offsetof(ConVarRecord, value) == kConVarValueOffset);
static_assert(sizeof(ConVarRecord) == kConVarRecordSize);

// ---- the host's file system module ----
// Loaded by the library by name; its CreateInterface hands out this
// interface. Slot numbers are the ABI: the reserved slots keep them.

inline constexpr const char* kFileSystemModuleName = "filesystem_stdio.dll";
inline constexpr const char* kFileSystemInterfaceVersion = "VFileSystem009";

class FileSystemInterface {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual bool FileExists(const char* path) = 0;                                    // 8
    virtual void Reserved9() = 0;
    virtual void* Open(const char* path, const char* mode, const char* pathID) = 0;  // 10
    virtual void Close(void* file) = 0;                                               // 11
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual void Reserved14() = 0;
    virtual unsigned int Size(void* file) = 0;                                        // 15
    virtual void Reserved16() = 0;
    virtual void Reserved17() = 0;
    virtual void Reserved18() = 0;
    virtual void Reserved19() = 0;
    virtual void Reserved20() = 0;
    virtual int Read(void* dest, int count, void* file) = 0;                         // 21

protected:
    ~FileSystemInterface() = default;
};

}  // namespace hx::host
