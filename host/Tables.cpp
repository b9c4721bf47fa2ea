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

// Table entries are plain functions with no object argument, so they find the simulator through
// its single instance.
HostSimulator& Sim() { return HostSimulator::Get(); }

// Formats twice: the first pass only measures, the second writes. "%d" with 42 measures 2, so the
// text gets two characters.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return std::string("<bad format: ") + format + ">";
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra byte is for the terminating zero, which lands on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The text is formatted before va_end, as the arguments cannot be read after it. The 1 selects
    // the list that Prints returns.
    Sim().OnPrint(1, FormatV(format, args));
    va_end(args);
}
void ConsolePrintAlt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Entry 2 goes to the list that AltPrints returns.
    Sim().OnPrint(2, FormatV(format, args));
    va_end(args);
}

int HookUserMessage(const char* name, hx::host::UserMessageHandler handler) {
    return Sim().OnHookMessage(name, handler);
}
void* LocalPlayerRecord() { return Sim().OnLocalPlayer(); }
void* EntityRecordByIndex(int entity) { return Sim().OnEntityRecordByIndex(entity); }
float HostTime() { return Sim().Time(); }
float RandomFloatInRange(float low, float high) { return Sim().OnRandomFloat(low, high); }
int RandomIntInRange(int low, int high) { return Sim().OnRandomInt(low, high); }
void HookEngineEvent(const char* name, hx::host::EngineEventCallback callback) { Sim().OnHookEvent(name, callback); }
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
// Gathers the arguments into one record for OnPlayback. The delay is only recorded: Pump delivers
// the event without waiting for it.
void PlaybackEngineEvent(int flags, void* invoker, unsigned short eventIndex, float delay,
                         const float* origin, const float* angles, float fparam1, float fparam2,
                         int iparam1, int iparam2, int bparam1, int bparam2) {
    EventPlayback p;
    p.flags = flags;
    p.invoker = invoker;
    p.eventIndex = eventIndex;
    p.delay = delay;
    for (int i = 0; i < 3; ++i) {
        // A null origin or angles array is recorded as zeros. The values are copied, so the
        // caller's arrays need not outlive the call.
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

// Each table and index pair instantiates its own function, which is how an entry can name itself
// without receiving any argument. It takes no parameters and does not return, whatever signature
// the caller expected.
template <char Table, int Index>
void Trap() {
    // The letters match those BuildTables passes: 'c' for console and 's' for server, with 'l'
    // falling through to client.
    const char* table = Table == 'c' ? "console" : Table == 's' ? "server engine" : "client engine";
    std::fprintf(stderr, "host simulator: the library called %s entry %d, which it must not use\n",
                 table, Index);
    std::fflush(stderr);
    std::abort();
}

template <char Table, std::size_t... I>
constexpr std::array<void*, sizeof...(I)> MakeTraps(std::index_sequence<I...>) {
    // Expands to one trap per index: with 'c' and indices 0, 1, 2 the array holds Trap<'c', 0>,
    // Trap<'c', 1> and Trap<'c', 2>.
    return {reinterpret_cast<void*>(&Trap<Table, static_cast<int>(I)>)...};
}

// Puts fn at its entry; fn must have the entry's own signature.
template <auto E, std::size_t N>
void Install(std::array<void*, N>& table, hx::host::EntryType<E> fn) {
    // An entry number beyond the table is refused at compile time instead of writing past the
    // array.
    static_assert(static_cast<std::size_t>(E) < N);
    // The cast drops the function's type, so the signature check has to happen in the parameter
    // type above.
    table[E] = reinterpret_cast<void*>(fn);
}

}  // namespace

// Fills every table with traps first and then replaces the supported entries. The order matters,
// since filling afterwards would overwrite the installed functions. To support another entry,
// write its function and add an Install line for the right table.
Tables BuildTables() {
    Tables t;
    t.console = MakeTraps<'c'>(std::make_index_sequence<hx::host::kConsoleEntries>());
    t.server = MakeTraps<'s'>(std::make_index_sequence<hx::host::kServerEntries>());
    t.client = MakeTraps<'l'>(std::make_index_sequence<hx::host::kClientEntries>());

    Install<hx::host::kConsolePrint>(t.console, &ConsolePrint);
    Install<hx::host::kConsolePrintAlt>(t.console, &ConsolePrintAlt);

    Install<hx::host::kHookUserMessage>(t.client, &HookUserMessage);
    Install<hx::host::kLocalPlayerRecord>(t.client, &LocalPlayerRecord);
    Install<hx::host::kEntityRecordByIndex>(t.client, &EntityRecordByIndex);
    Install<hx::host::kHostTime>(t.client, &HostTime);
    Install<hx::host::kRandomFloatInRange>(t.client, &RandomFloatInRange);
    Install<hx::host::kRandomIntInRange>(t.client, &RandomIntInRange);
    Install<hx::host::kHookEngineEvent>(t.client, &HookEngineEvent);
    Install<hx::host::kGameDirectory>(t.client, &GameDirectory);
    Install<hx::host::kFindConsoleVariable>(t.client, &FindConsoleVariable);

    // The message entries depend on each other: the write functions abort unless a begin has
    // opened a message, and the end entry closes it.
    Install<hx::host::kBeginUserMessage>(t.server, &BeginUserMessage);
    Install<hx::host::kEndUserMessage>(t.server, &EndUserMessage);
    Install<hx::host::kWriteMessageByte>(t.server, &WriteMessageByte);
    Install<hx::host::kWriteMessageInt32>(t.server, &WriteMessageInt32);
    Install<hx::host::kWriteMessageString>(t.server, &WriteMessageString);
    Install<hx::host::kEntityHandleOfIndex>(t.server, &EntityHandleOfIndex);
    Install<hx::host::kRegisterUserMessage>(t.server, &RegisterUserMessage);
    Install<hx::host::kPrecacheEngineEvent>(t.server, &PrecacheEngineEvent);
    Install<hx::host::kPlaybackEngineEvent>(t.server, &PlaybackEngineEvent);
    return t;
}

}  // namespace hxsim
