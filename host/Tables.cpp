// The three host tables: the entries the library uses call into the
// simulator; every other entry is a trap naming itself.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "HostSimulator.h"
#include "HostTablesInternal.h"

namespace hxsim {
namespace {

HostSimulator& Sim() { return HostSimulator::Get(); }

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return std::string("<bad format: ") + format + ">";
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Sim().OnPrint(1, FormatV(format, args));
    va_end(args);
}
void ConsolePrintAlt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Sim().OnPrint(2, FormatV(format, args));
    va_end(args);
}

int HookUserMessage(const char* name, int (*handler)(const char*, int, void*)) {
    return Sim().OnHookMessage(name, handler);
}
void* LocalPlayerRecord() { return Sim().OnLocalPlayer(); }
void* EntityRecordByIndex(int entity) { return Sim().OnEntityRecordByIndex(entity); }
float HostTime() { return Sim().Time(); }
float RandomFloatInRange(float low, float high) { return Sim().OnRandomFloat(low, high); }
int RandomIntInRange(int low, int high) { return Sim().OnRandomInt(low, high); }
void HookEngineEvent(const char* name, void (*callback)(void*)) { Sim().OnHookEvent(name, callback); }
const char* GameDirectory() { return Sim().OnGameDirectory(); }
void* FindConsoleVariable(const char* name) { return Sim().OnFindConVar(name); }

void BeginUserMessage(int destination, int id, const float* origin, void* entity) {
    Sim().OnBeginMessage(destination, id, origin, entity);
}
void EndUserMessage() { Sim().OnEndMessage(); }
void WriteMessageByte(int value) { Sim().OnWriteByte(value); }
void WriteMessageInt32(int value) { Sim().OnWriteInt32(value); }
void WriteMessageString(const char* text) { Sim().OnWriteString(text); }
void* EntityHandleOfIndex(int entity) { return Sim().OnEntityHandle(entity); }
int RegisterUserMessage(const char* name, int bodySize) { return Sim().OnRegisterMessage(name, bodySize); }
unsigned short PrecacheEngineEvent(int type, const char* name) { return Sim().OnPrecacheEvent(type, name); }
void PlaybackEngineEvent(int flags, void* invoker, unsigned short eventIndex, float delay,
                         const float* origin, const float* angles, float fparam1, float fparam2,
                         int iparam1, int iparam2, int bparam1, int bparam2) {
    EventPlayback p;
    p.flags = flags;
    p.invoker = invoker;
    p.eventIndex = eventIndex;
    p.delay = delay;
    for (int i = 0; i < 3; ++i) {
        p.origin[i] = origin ? origin[i] : 0.0f;
        p.angles[i] = angles ? angles[i] : 0.0f;
    }
    p.fparam1 = fparam1;
    p.fparam2 = fparam2;
    p.iparam1 = iparam1;
    p.iparam2 = iparam2;
    p.bparam1 = bparam1;
    p.bparam2 = bparam2;
    Sim().OnPlayback(p);
}

template <char Table, int Index>
void Trap() {
    const char* table = Table == 'c' ? "console" : Table == 's' ? "server engine" : "client engine";
    std::fprintf(stderr, "host simulator: the library called %s entry %d, which it must not use\n",
                 table, Index);
    std::fflush(stderr);
    std::abort();
}

template <char Table, std::size_t... I>
constexpr std::array<void*, sizeof...(I)> MakeTraps(std::index_sequence<I...>) {
    return {reinterpret_cast<void*>(&Trap<Table, static_cast<int>(I)>)...};
}

template <class Fn>
void* Address(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

}  // namespace

Tables BuildTables() {
    Tables t;
    t.console = MakeTraps<'c'>(std::make_index_sequence<kConsoleTableSize>());
    t.server = MakeTraps<'s'>(std::make_index_sequence<kServerTableSize>());
    t.client = MakeTraps<'l'>(std::make_index_sequence<kClientTableSize>());

    t.console[1] = Address(&ConsolePrint);
    t.console[2] = Address(&ConsolePrintAlt);

    t.client[18] = Address(&HookUserMessage);
    t.client[51] = Address(&LocalPlayerRecord);
    t.client[53] = Address(&EntityRecordByIndex);
    t.client[54] = Address(&HostTime);
    t.client[67] = Address(&RandomFloatInRange);
    t.client[68] = Address(&RandomIntInRange);
    t.client[69] = Address(&HookEngineEvent);
    t.client[71] = Address(&GameDirectory);
    t.client[72] = Address(&FindConsoleVariable);

    t.server[46] = Address(&BeginUserMessage);
    t.server[47] = Address(&EndUserMessage);
    t.server[48] = Address(&WriteMessageByte);
    t.server[51] = Address(&WriteMessageInt32);
    t.server[54] = Address(&WriteMessageString);
    t.server[72] = Address(&EntityHandleOfIndex);
    t.server[75] = Address(&RegisterUserMessage);
    t.server[122] = Address(&PrecacheEngineEvent);
    t.server[123] = Address(&PlaybackEngineEvent);
    return t;
}

}  // namespace hxsim
