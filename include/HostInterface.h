// The host side of the binary interface: what the host engine hands in
// (three tables of plain functions, its entity, event and console variable
// records) and the file system module the library loads itself. The library
// and the host simulator compile against this header; a game's own host for
// tests can too. docs/host-abi.md says what each entry must do.
//
// Table entries are numbered from 0; each used entry is listed with its
// signature. Every call is a plain C call (HX_CDECL): the caller removes the
// arguments. Record fields are 32-bit integers and floats at the byte offsets
// of the 32-bit host; the library reads them at those offsets on every target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "HxConfig.h"

namespace hx {
namespace host {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the host speaks 32-bit int and float");

// ---- function tables ----

constexpr int kConsoleEntries = 7;
constexpr int kServerEntries = 158;
constexpr int kClientEntries = 134;

// Each table is an array of machine-word function addresses.
using ConsoleTable = std::array<void*, kConsoleEntries>;
using ServerTable = std::array<void*, kServerEntries>;
using ClientTable = std::array<void*, kClientEntries>;
static_assert(sizeof(void*) != 4 || (sizeof(ConsoleTable) == 28 && sizeof(ServerTable) == 632 &&
                                     sizeof(ClientTable) == 536),
              "a 32-bit host's tables are arrays of 4-byte addresses");

// Handed to the host by the library: a user message's handler returns 1 when
// it took the message; an event callback gets the host's event record.
using UserMessageHandler = int(HX_CDECL*)(const char* name, int size, void* body);
using EngineEventCallback = void(HX_CDECL*)(void* eventRecord);

using PrintFn = void(HX_CDECL*)(const char* format, ...);

using HookUserMessageFn = int(HX_CDECL*)(const char* name, UserMessageHandler handler);
using LocalPlayerRecordFn = void*(HX_CDECL*)();
using EntityRecordByIndexFn = void*(HX_CDECL*)(int entity);
using HostTimeFn = float(HX_CDECL*)();
using RandomFloatInRangeFn = float(HX_CDECL*)(float low, float high);
using RandomIntInRangeFn = int(HX_CDECL*)(int low, int high);
using HookEngineEventFn = void(HX_CDECL*)(const char* name, EngineEventCallback callback);
using GameDirectoryFn = const char*(HX_CDECL*)();
using FindConsoleVariableFn = void*(HX_CDECL*)(const char* name);

using BeginUserMessageFn = void(HX_CDECL*)(int destination, int messageId, const float* origin,
                                           void* entity);
using EndUserMessageFn = void(HX_CDECL*)();
using WriteMessageByteFn = void(HX_CDECL*)(int value);
using WriteMessageInt32Fn = void(HX_CDECL*)(int value);
using WriteMessageStringFn = void(HX_CDECL*)(const char* text);
using EntityHandleOfIndexFn = void*(HX_CDECL*)(int entity);
using RegisterUserMessageFn = int(HX_CDECL*)(const char* name, int bodySize);
using PrecacheEngineEventFn = unsigned short(HX_CDECL*)(int type, const char* name);
// In this order: flags (2, or 3 for a sound owned by its entity), invoker
// (EntityHandleOfIndex of the entity, or null), the precached event index,
// delay 0, origin (3 floats), angles (3 floats, all 0), fparam1 0, fparam2 0,
// iparam1 the sound's index, iparam2 0, bparam1 0, bparam2 0.
using PlaybackEngineEventFn = void(HX_CDECL*)(int flags, void* invoker, unsigned short eventIndex,
                                              float delay, const float* origin,
                                              const float* angles, float fparam1, float fparam2,
                                              int iparam1, int iparam2, int bparam1, int bparam2);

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

// The signature of each used entry: EntrySignature<ClientEntry, kHostTime>::Type
// is HostTimeFn (from C++17 also EntryType<kHostTime>).
template <typename Table, Table Entry>
struct EntrySignature;

#define HX_HOST_ENTRY(table, entry, signature) \
    template <>                                \
    struct EntrySignature<table, entry> {      \
        using Type = signature;                \
    }
HX_HOST_ENTRY(ConsoleEntry, kConsolePrint, PrintFn);
HX_HOST_ENTRY(ConsoleEntry, kConsolePrintAlt, PrintFn);
HX_HOST_ENTRY(ClientEntry, kHookUserMessage, HookUserMessageFn);
HX_HOST_ENTRY(ClientEntry, kLocalPlayerRecord, LocalPlayerRecordFn);
HX_HOST_ENTRY(ClientEntry, kEntityRecordByIndex, EntityRecordByIndexFn);
HX_HOST_ENTRY(ClientEntry, kHostTime, HostTimeFn);
HX_HOST_ENTRY(ClientEntry, kRandomFloatInRange, RandomFloatInRangeFn);
HX_HOST_ENTRY(ClientEntry, kRandomIntInRange, RandomIntInRangeFn);
HX_HOST_ENTRY(ClientEntry, kHookEngineEvent, HookEngineEventFn);
HX_HOST_ENTRY(ClientEntry, kGameDirectory, GameDirectoryFn);
HX_HOST_ENTRY(ClientEntry, kFindConsoleVariable, FindConsoleVariableFn);
HX_HOST_ENTRY(ServerEntry, kBeginUserMessage, BeginUserMessageFn);
HX_HOST_ENTRY(ServerEntry, kEndUserMessage, EndUserMessageFn);
HX_HOST_ENTRY(ServerEntry, kWriteMessageByte, WriteMessageByteFn);
HX_HOST_ENTRY(ServerEntry, kWriteMessageInt32, WriteMessageInt32Fn);
HX_HOST_ENTRY(ServerEntry, kWriteMessageString, WriteMessageStringFn);
HX_HOST_ENTRY(ServerEntry, kEntityHandleOfIndex, EntityHandleOfIndexFn);
HX_HOST_ENTRY(ServerEntry, kRegisterUserMessage, RegisterUserMessageFn);
HX_HOST_ENTRY(ServerEntry, kPrecacheEngineEvent, PrecacheEngineEventFn);
HX_HOST_ENTRY(ServerEntry, kPlaybackEngineEvent, PlaybackEngineEventFn);
#undef HX_HOST_ENTRY

#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
template <auto Entry>
using EntryType = typename EntrySignature<decltype(Entry), Entry>::Type;
#endif

// ---- records ----
// The fields the library reads, at their offsets; the rest of each record
// belongs to the host. The sizes are those our host simulator allocates.

struct Origin {
    float x, y, z;
};
static_assert(sizeof(Origin) == 12, "three floats");

constexpr int kEntityCompareOffset = 700;  // int32 compared between two records
constexpr int kEntityOriginOffset = 2888;  // Origin
constexpr int kEntityRecordSize = 3072;

constexpr int kEventEntityOffset = 4;    // int32
constexpr int kEventOriginOffset = 8;    // Origin
constexpr int kEventIParam1Offset = 56;  // int32: the sound's index
constexpr int kEventRecordSize = 72;

constexpr int kConVarValueOffset = 12;  // float
constexpr int kConVarRecordSize = 32;

struct EntityRecord {
    unsigned char hostOwned0[kEntityCompareOffset];
    std::int32_t compareValue;
    unsigned char hostOwned1[kEntityOriginOffset - kEntityCompareOffset - 4];
    Origin origin;
    unsigned char hostOwned2[kEntityRecordSize - kEntityOriginOffset - 12];
};
static_assert(offsetof(EntityRecord, compareValue) == kEntityCompareOffset, "entity layout");
static_assert(offsetof(EntityRecord, origin) == kEntityOriginOffset, "entity layout");
static_assert(sizeof(EntityRecord) == kEntityRecordSize, "entity layout");

struct EventRecord {
    std::int32_t hostOwned0;
    std::int32_t entity;
    Origin origin;
    unsigned char hostOwned1[kEventIParam1Offset - kEventOriginOffset - 12];
    std::int32_t iparam1;
    unsigned char hostOwned2[kEventRecordSize - kEventIParam1Offset - 4];
};
static_assert(offsetof(EventRecord, entity) == kEventEntityOffset, "event layout");
static_assert(offsetof(EventRecord, origin) == kEventOriginOffset, "event layout");
static_assert(offsetof(EventRecord, iparam1) == kEventIParam1Offset, "event layout");
static_assert(sizeof(EventRecord) == kEventRecordSize, "event layout");

struct ConVarRecord {
    unsigned char hostOwned0[kConVarValueOffset];
    float value;
    unsigned char hostOwned1[kConVarRecordSize - kConVarValueOffset - 4];
};
static_assert(offsetof(ConVarRecord, value) == kConVarValueOffset, "console variable layout");
static_assert(sizeof(ConVarRecord) == kConVarRecordSize, "console variable layout");

// ---- the host's file system module ----
// Loaded by the library by name; its CreateInterface (CreateInterfaceFn)
// hands out this interface. Slot numbers are the ABI: the reserved slots
// keep them. Paths are relative to the host's search paths.

constexpr const char* kFileSystemModuleName = "filesystem_stdio.dll";
constexpr const char* kFileSystemInterfaceVersion = "VFileSystem009";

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
    virtual bool FileExists(const char* path) = 0;  // 8: true when the file exists
    virtual void Reserved9() = 0;
    // 10: mode "rb", pathID null; a handle, or null when it cannot be opened
    virtual void* Open(const char* path, const char* mode, const char* pathID) = 0;
    virtual void Close(void* file) = 0;  // 11
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual void Reserved14() = 0;
    virtual unsigned int Size(void* file) = 0;  // 15: in bytes
    virtual void Reserved16() = 0;
    virtual void Reserved17() = 0;
    virtual void Reserved18() = 0;
    virtual void Reserved19() = 0;
    virtual void Reserved20() = 0;
    virtual int Read(void* dest, int count, void* file) = 0;  // 21: count bytes into dest

protected:
    ~FileSystemInterface() = default;
};

}  // namespace host
}  // namespace hx
