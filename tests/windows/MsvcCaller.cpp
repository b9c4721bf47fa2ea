// A host and a game module as Microsoft's compiler builds them: this program
// is compiled for the MSVC ABI (clang --target=i686-pc-windows-msvc, no C
// runtime) with its own declarations of the four interfaces, loads
// hx_shared.dll and calls every slot through that layout. Each call must leave
// the stack as it found it (the callee removes its arguments), and its effect
// is checked where the host can see it: console text, host entries called,
// and the state of OpenAL's sources and listener.
//
// It also plays the host's records at their offsets (entity origin at 2888,
// the integer at 700, the event record, the console variable value at 12), so
// the library is seen to read exactly those bytes.

typedef unsigned int u32;
// No standard header is included, so the type is declared here. It must be the compiler's own
// 32-bit size type for memset, memcpy and the sized operator delete to match the built-in
// signatures.
typedef unsigned int size_t;

extern "C" {
// Declared by hand, as no Windows header is included. __stdcall makes the callee remove the
// arguments, so a wrong convention or parameter list here would upset the stack.
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void __stdcall ExitProcess(u32 code);
__declspec(dllimport) void __stdcall Sleep(u32 milliseconds);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void* __stdcall GetStdHandle(u32 which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, u32 size, u32* written,
                                              void* overlapped);
// Microsoft-style objects that use floating point refer to this symbol, which the C runtime
// normally defines. Without it the program would not link.
int _fltused = 0;

// The compiler may call these for copies and zeroing; there is no C runtime.
void* memset(void* destination, int value, size_t count) {
    // volatile keeps the compiler from recognising the loop as a memset and replacing it with a
    // call to this very function, which would recurse without end.
    volatile unsigned char* d = static_cast<unsigned char*>(destination);
    while (count--) *d++ = static_cast<unsigned char>(value);
    return destination;
}
void* memcpy(void* destination, const void* source, size_t count) {
    // volatile for the same reason as in memset. The copy runs forward byte by byte, so the two
    // ranges must not overlap.
    volatile unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    while (count--) *d++ = *s++;
    return destination;
}
}

// ---- the interfaces as Microsoft's compiler lays them out ----

struct Vector3 {
    // Twelve bytes without padding. Most overlay calls pass its address, but AddArrow takes one by
    // value, and then all twelve bytes go on the stack.
    float x, y, z;
};

class IBaseInterface {
public:
    // Microsoft's ABI gives a virtual destructor a single slot, where the Itanium ABI uses two. A
    // second slot would shift each method declared in the derived interface by one.
    virtual ~IBaseInterface() {}  // one slot: the deleting destructor
};

// Slot 0 is inherited from the base, so the methods here begin at 1. The order of declaration is
// the layout; moving a line makes the calls land on other functions.
class IHXShared : public IBaseInterface {
public:
    virtual void ConnectConsole(void* table) = 0;       // 1
    virtual void ConnectServerEngine(void* table) = 0;  // 2
    virtual void ConnectClientEngine(void* table) = 0;  // 3
};

// With no virtual destructor, Init is slot 0 and StopSoundByIndex slot 17. The server and the
// client object are both called through this one layout, though many slots act differently on
// each.
class ISoundSystem {
public:
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void PrecacheSoundEvent() = 0;
    virtual void AddScript(const char* path) = 0;
    virtual void LoadScripts(bool reload) = 0;
    virtual u32 GetSoundIndex(const char* name) = 0;
    // `this` travels in ecx and the seven arguments take 7 * 4 = 28 bytes, which the callee
    // removes. If it removed only 24, CALL would report a shift of -4 bytes.
    virtual void PlaySoundWithOverrides(const char* name, float x, float y, float z, float volume,
                                        int pitch, int entity) = 0;
    // The bool still takes a full four bytes on the stack, so the callee removes 24 bytes here.
    virtual void PlaySound(const char* name, float x, float y, float z, int entity, bool flag) = 0;
    virtual void StopSound(const char* name, int entity) = 0;
    virtual void PlayMusicTo(float x, float y, float z, const char* music, bool loop) = 0;
    virtual void PlayMusic(const char* music, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void HUD_Init() = 0;
    // Ten arguments, 40 bytes in all. The callers below pass 7, 8 and 9 for the three unsigned
    // values and check nothing about their effect.
    virtual void Update(float px, float py, float pz, float fx, float fy, float fz, u32 u0, u32 u1,
                        u32 u2, int localEntity) = 0;
    virtual void RegisterMessages() = 0;
    virtual void UseLocalVariant() = 0;
    virtual void PlaySoundByIndex(u32 index, float x, float y, float z, int entity, bool flag) = 0;
    virtual void StopSoundByIndex(u32 index, int entity) = 0;
};

// Slot 0 is SetAddingDisabled, as there is no destructor here either. That puts Init in slot 8,
// Clear in 9 and Draw in 10.
class IDebugOverlay {
public:
    virtual void SetAddingDisabled(bool disabled) = 0;
    virtual void AddBox(const Vector3& origin, const Vector3& mins, const Vector3& maxs,
                        const Vector3& angles, u32 r, u32 g, u32 b, u32 a, float duration,
                        bool wireframe) = 0;
    virtual void AddSphere(const Vector3& centre, float radius, int slices, int stacks, u32 r, u32 g,
                           u32 b, u32 a, float duration, bool wireframe) = 0;
    virtual void AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, u32 r, u32 g,
                             u32 b, u32 a, float duration) = 0;
    virtual void AddMesh(const Vector3& origin, const Vector3& angles, const Vector3* vertices,
                         int vertexCount, u32 r, u32 g, u32 b, u32 a, float duration) = 0;
    virtual void AddLine(const Vector3& start, const Vector3& end, u32 r, u32 g, u32 b, u32 a,
                         float duration) = 0;
    // v0 and v1 are references, so what goes on the stack is two addresses, not two float values.
    virtual void AddTwoPointItem(const Vector3& p0, const Vector3& p1, const float& v0,
                                 const float& v1, u32 r, u32 g, u32 b, u32 a, float duration,
                                 bool flag) = 0;
    // The normal is passed by value and takes 12 bytes where a reference takes 4. The whole call
    // has 44 bytes of arguments: 8 for the two references, 4 for the width, 12, 16 for the colour
    // and 4 for the duration.
    virtual void AddArrow(const Vector3& start, const Vector3& end, float width, Vector3 normal,
                          u32 r, u32 g, u32 b, u32 a, float duration) = 0;
    virtual void Init() = 0;
    virtual void Clear() = 0;
    virtual void Draw() = 0;
};

// The virtual destructor above needs an operator delete to refer to, and there is no runtime to
// supply one. Nothing in this program is allocated with new, so there is nothing to release.
void operator delete(void*, unsigned int) noexcept {}
void operator delete(void*) noexcept {}

using CreateInterfaceFn = void*(__cdecl*)(const char* name, int* returnCode);

namespace {

// ---- output and checks ----

int g_Failures = 0;

size_t Length(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Null equals only null, and letter case counts. Stopping at the first difference or at the end of
// a, the last comparison also tells "ab" from "abc".
bool Same(const char* a, const char* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void Write(const char* text) {
    u32 written = 0;
    WriteFile(GetStdHandle(static_cast<u32>(-11)), text, Length(text), &written, nullptr);
}

// Fills the buffer from its end, since the lowest digit comes out first: -28 puts '8' at 14, '2'
// at 13 and '-' at 12, and writing starts there. The do loop makes 0 print as "0".
void WriteInt(int value) {
    char digits[16];
    int n = 15;
    digits[n] = 0;
    bool negative = value < 0;
    u32 v = negative ? static_cast<u32>(-value) : static_cast<u32>(value);
    do {
        digits[--n] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) digits[--n] = '-';
    Write(digits + n);
}

// A failed check is counted and the run goes on, so one run can report several. A moved stack, by
// contrast, ends the program at once inside CALL, as nothing after it could be relied on.
void Check(bool ok, const char* what) {
    if (ok) return;
    ++g_Failures;
    Write("FAIL: ");
    Write(what);
    Write("\n");
}

// A NaN on either side fails both comparisons and so never counts as near.
bool Near(float a, float b) {
    float d = a - b;
    return d < 1e-4f && d > -1e-4f;
}

// Every slot is called through this: the stack pointer must be where it was.
#define CALL(expression)                                                            \
    do {                                                                            \
        u32 before_, after_;                                                        \
        __asm__ volatile("movl %%esp, %0" : "=r"(before_)::"memory");               \
        expression;                                                                 \
        __asm__ volatile("movl %%esp, %0" : "=r"(after_)::"memory");                \
        if (before_ != after_) {                                                    \
            Write("FAIL: the stack moved by ");                                     \
            WriteInt(static_cast<int>(after_ - before_));                           \
            Write(" bytes in " #expression "\n");                                   \
            ExitProcess(2);                                                         \
        }                                                                           \
    } while (0)

// ---- the host: console, engine tables, records ----

constexpr int kMessages = 64;
// Copies of the messages, not pointers to them, so they can still be printed after the library has
// been unloaded.
char g_Console[kMessages][160];
int g_ConsoleCount = 0;

// Cuts the text to size - 1 characters and always ends it with a zero; size must be at least 1. A
// null text gives an empty string.
void Record(char* destination, size_t size, const char* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i) destination[i] = text[i];
    destination[i] = 0;
}

// The library prints printf-style: keep the format, or the first text
// argument for a format that starts with one.
void __cdecl ConsolePrint(const char* format, ...) {
    // Once 64 messages are stored, later ones are dropped, and a check that looks for one of them
    // would fail.
    if (g_ConsoleCount == kMessages) return;
    char* slot = g_Console[g_ConsoleCount++];
    // "%s has not been registered in sounds.txt\n" with "test.none" is stored as "test.none has
    // not been registered in sounds.txt\n". Other conversions stay as they are, which is why the
    // checks look for a literal "%i".
    if (format[0] == '%' && format[1] == 's') {
        __builtin_va_list args;
        __builtin_va_start(args, format);
        const char* first = __builtin_va_arg(args, const char*);
        __builtin_va_end(args);
        // The argument is cut to 79 characters, so the rest starts at 79 at the latest and its 80
        // bytes still end inside the 160 of the slot.
        Record(slot, 80, first);
        Record(slot + Length(slot), 80, format + 2);
    } else {
        Record(slot, 160, format);
    }
}

// Compares whole messages, line breaks included; part of a message does not match.
bool Printed(const char* text) {
    for (int i = 0; i < g_ConsoleCount; ++i)
        if (Same(g_Console[i], text)) return true;
    return false;
}

int CountPrinted(const char* text) {
    int n = 0;
    for (int i = 0; i < g_ConsoleCount; ++i) n += Same(g_Console[i], text);
    return n;
}

// Entries that BuildTables does not set stay null, so a library call through one of them has no
// function here to reach.
void* g_ConsoleTable[7];
void* g_ServerTable[158];
void* g_ClientTable[134];

// Records, laid out as the 32-bit host lays them out.
alignas(4) unsigned char g_LocalPlayer[3072];
// The highest offset used is the origin's third float at 2896, which ends at 2900, well inside the
// 3072 bytes.
alignas(4) unsigned char g_Entity5[3072];
alignas(4) unsigned char g_Volume[32];
alignas(4) unsigned char g_SuitVolume[32];

template <class T>
void Put(unsigned char* record, int offset, T value) {
    memcpy(record + offset, &value, sizeof value);
}

// Server side: messages and events.
int g_RegisteredIds[4];
// Only the pointers are kept, so the names are compared while the library is still loaded.
const char* g_RegisteredNames[4];
int g_Registered = 0;
int g_MessageIds[32];
bool g_MessageHadOrigin[32];
// Counts each message, while the two arrays hold details of the first 32 only.
int g_MessagesSent = 0;
int g_Events = 0;
int g_LastEventIndex = -1;
int g_PrecacheCalls = 0;
int g_ServerCalls = 0;

using EventCallback = void(__cdecl*)(void* record);
// Links the two halves: the client's hook stores it and PlaybackEngineEvent calls it. While it is
// null, events from the server are only counted.
EventCallback g_EventCallback = nullptr;
int g_UserMessageHooks = 0;
int g_EngineEventHooks = 0;
int g_ClientCalls = 0;

// Hands out ids from 64 in order of registration, so PlaySS gets 64, StopSS 65, PlayMus 66 and
// StopMus 67. The count stops at 4, and any further call gets 68 without being recorded.
int __cdecl RegisterUserMessage(const char* name, int) {
    ++g_ServerCalls;
    if (g_Registered < 4) g_RegisteredNames[g_Registered] = name;
    int id = 64 + g_Registered;
    if (g_Registered < 4) g_RegisteredIds[g_Registered++] = id;
    return id;
}
// Notes whether an origin came along, which is how PlayMusicTo and PlayMusic are told apart, as
// both send the same message.
void __cdecl BeginUserMessage(int, int id, const float* origin, void*) {
    ++g_ServerCalls;
    if (g_MessagesSent < 32) {
        g_MessageIds[g_MessagesSent] = id;
        g_MessageHadOrigin[g_MessagesSent] = origin != nullptr;
    }
    ++g_MessagesSent;
}
void __cdecl EndUserMessage() { ++g_ServerCalls; }
// Serves two table entries that each take one integer. The values are not looked at; the call is
// only counted.
void __cdecl WriteMessageValue(int) { ++g_ServerCalls; }
void __cdecl WriteMessageString(const char*) { ++g_ServerCalls; }
// The handle is just a number, not an address that can be read. PlaybackEngineEvent takes the
// 0x1000 off again, so entity 9 goes out as 0x1009 and must come back unchanged.
void* __cdecl EntityHandleOfIndex(int entity) {
    ++g_ServerCalls;
    return reinterpret_cast<void*>(static_cast<u32>(0x1000 + entity));
}
// The 7 has no meaning beyond being recognisable: PlaybackEngineEvent checks that the library
// hands the same number back.
unsigned short __cdecl PrecacheEngineEvent(int, const char* name) {
    ++g_ServerCalls;
    ++g_PrecacheCalls;
    Check(Same(name, "scripts/sounds.txt"), "the engine event precached is \"scripts/sounds.txt\"");
    return 7;
}
// The host delivers the event to the client's callback with its own record.
void __cdecl PlaybackEngineEvent(int, void* invoker, unsigned short eventIndex, float,
                                 const float* origin, const float*, float, float, int iparam1, int,
                                 int, int) {
    ++g_ServerCalls;
    ++g_Events;
    g_LastEventIndex = iparam1;
    Check(eventIndex == 7, "the event played back is the one precached");
    // With no hook in place the event ends here, already counted.
    if (!g_EventCallback) return;
    alignas(4) unsigned char record[72] = {};
    // Turns the handle back into the entity's number, since the client's record carries the
    // number.
    Put(record, 4, static_cast<int>(reinterpret_cast<u32>(invoker)) - 0x1000);
    Put(record, 8, origin[0]);
    Put(record, 12, origin[1]);
    Put(record, 16, origin[2]);
    Put(record, 56, iparam1);
    // The callback runs before this function returns and the record lives on this stack, so a
    // voice it starts can be checked right after the server's call, and the library must not keep
    // the pointer.
    g_EventCallback(record);
}

// The handler is ignored, so messages the server sends never reach the client in this program. The
// client's stop and music slots are therefore called directly.
int __cdecl HookUserMessage(const char*, void*) {
    ++g_ClientCalls;
    ++g_UserMessageHooks;
    return 1;
}
void __cdecl HookEngineEvent(const char* name, EventCallback callback) {
    ++g_ClientCalls;
    ++g_EngineEventHooks;
    Check(Same(name, "scripts/sounds.txt"), "the client hooks the event \"scripts/sounds.txt\"");
    g_EventCallback = callback;
}
void* __cdecl LocalPlayerRecord() { return g_LocalPlayer; }
// Only entity 5 has a record. Null for the others is what makes the sound on entity 9 fall back to
// the event's origin.
void* __cdecl EntityRecordByIndex(int entity) { return entity == 5 ? g_Entity5 : nullptr; }
float __cdecl HostTime() { return 1.0f; }
int g_RandomCalls = 0;
// Always answers with the lower bound, so random choices come out the same in each run; the count
// shows that the library asked.
float __cdecl RandomFloatInRange(float low, float) {
    ++g_RandomCalls;
    return low;
}
int __cdecl RandomIntInRange(int low, int) {
    ++g_RandomCalls;
    return low;
}
// The working directory stands for the game directory, so the program has to be started where the
// scripts and sounds lie.
const char* __cdecl GameDirectory() { return "."; }
// Returns the whole record, not the value; the library has to read the float at offset 12 itself.
void* __cdecl FindConsoleVariable(const char* name) {
    ++g_ClientCalls;
    if (Same(name, "volume")) return g_Volume;
    if (Same(name, "suitvolume")) return g_SuitVolume;
    return nullptr;
}

// The index of each entry is part of the layout under test: the library finds a function by its
// position alone, so a stub in the wrong place would be called with another function's arguments.
void BuildTables() {
    g_ConsoleTable[1] = reinterpret_cast<void*>(&ConsolePrint);
    g_ConsoleTable[2] = reinterpret_cast<void*>(&ConsolePrint);
    g_ServerTable[46] = reinterpret_cast<void*>(&BeginUserMessage);
    g_ServerTable[47] = reinterpret_cast<void*>(&EndUserMessage);
    g_ServerTable[48] = reinterpret_cast<void*>(&WriteMessageValue);
    g_ServerTable[51] = reinterpret_cast<void*>(&WriteMessageValue);
    g_ServerTable[54] = reinterpret_cast<void*>(&WriteMessageString);
    g_ServerTable[72] = reinterpret_cast<void*>(&EntityHandleOfIndex);
    g_ServerTable[75] = reinterpret_cast<void*>(&RegisterUserMessage);
    g_ServerTable[122] = reinterpret_cast<void*>(&PrecacheEngineEvent);
    g_ServerTable[123] = reinterpret_cast<void*>(&PlaybackEngineEvent);
    g_ClientTable[18] = reinterpret_cast<void*>(&HookUserMessage);
    g_ClientTable[51] = reinterpret_cast<void*>(&LocalPlayerRecord);
    g_ClientTable[53] = reinterpret_cast<void*>(&EntityRecordByIndex);
    g_ClientTable[54] = reinterpret_cast<void*>(&HostTime);
    g_ClientTable[67] = reinterpret_cast<void*>(&RandomFloatInRange);
    g_ClientTable[68] = reinterpret_cast<void*>(&RandomIntInRange);
    g_ClientTable[69] = reinterpret_cast<void*>(&HookEngineEvent);
    g_ClientTable[71] = reinterpret_cast<void*>(&GameDirectory);
    g_ClientTable[72] = reinterpret_cast<void*>(&FindConsoleVariable);
    // 0.5 differs from a listener's default gain of 1, so finding it in OpenAL later proves that
    // it was read from here.
    Put(g_Volume, 12, 0.5f);
    Put(g_SuitVolume, 12, 1.0f);
    // Both records start with the same integer, so a voice on entity 5 is not muted until the test
    // makes them differ.
    Put(g_LocalPlayer, 700, 1);
    Put(g_Entity5, 700, 1);
}

// ---- OpenAL, as the host sees the library's audio ----

constexpr int AL_POSITION = 0x1004;
constexpr int AL_GAIN = 0x100A;
constexpr int AL_SOURCE_STATE = 0x1010;
constexpr int AL_PLAYING = 0x1012;

struct OpenAL {
    char(__cdecl* isSource)(u32);
    void(__cdecl* getSourcei)(u32, int, int*);
    void(__cdecl* getSourcef)(u32, int, float*);
    void(__cdecl* getSource3f)(u32, int, float*, float*, float*);
    void(__cdecl* getListenerf)(int, float*);
    void(__cdecl* getListener3f)(int, float*, float*, float*);
} g_AL;

bool LoadOpenAL() {
    // Windows returns the module already loaded under this name, so the queries see the same
    // OpenAL as the library. They act on the current context, which this program never sets
    // itself.
    void* module = LoadLibraryA("OpenAL32.dll");
    if (!module) return false;
    g_AL.isSource = reinterpret_cast<decltype(g_AL.isSource)>(GetProcAddress(module, "alIsSource"));
    g_AL.getSourcei = reinterpret_cast<decltype(g_AL.getSourcei)>(GetProcAddress(module, "alGetSourcei"));
    g_AL.getSourcef = reinterpret_cast<decltype(g_AL.getSourcef)>(GetProcAddress(module, "alGetSourcef"));
    g_AL.getSource3f =
        reinterpret_cast<decltype(g_AL.getSource3f)>(GetProcAddress(module, "alGetSource3f"));
    g_AL.getListenerf =
        reinterpret_cast<decltype(g_AL.getListenerf)>(GetProcAddress(module, "alGetListenerf"));
    g_AL.getListener3f =
        reinterpret_cast<decltype(g_AL.getListener3f)>(GetProcAddress(module, "alGetListener3f"));
    return g_AL.isSource && g_AL.getSourcei && g_AL.getSourcef && g_AL.getSource3f &&
           g_AL.getListenerf && g_AL.getListener3f;
}

// Sources are found by trying the ids 1 to 1023; one with a higher id would go unnoticed.
constexpr u32 kSourceIds = 1024;
bool g_WasPlaying[kSourceIds];

bool Playing(u32 id) {
    // Asking for the state of an id that is no source would raise an OpenAL error, which the
    // library might then see as its own.
    if (!g_AL.isSource(id)) return false;
    int state = 0;
    g_AL.getSourcei(id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int PlayingSources() {
    int playing = 0;
    for (u32 id = 1; id < kSourceIds; ++id) playing += Playing(id);
    return playing;
}

// Call this just before the step that should start a sound. Voices still playing from earlier
// steps are then left out by StartedSince.
void Snapshot() {
    for (u32 id = 1; id < kSourceIds; ++id) g_WasPlaying[id] = Playing(id);
}

// How many sources started since the snapshot; `started` receives the last.
int StartedSince(u32* started = nullptr) {
    int count = 0;
    for (u32 id = 1; id < kSourceIds; ++id) {
        // A source that had stopped and is used again counts as started, since it was not playing
        // at the snapshot. If none started, `started` keeps its former value.
        if (g_WasPlaying[id] || !Playing(id)) continue;
        ++count;
        if (started) *started = id;
    }
    return count;
}

bool SourceAt(u32 id, float x, float y, float z) {
    float ax = 0, ay = 0, az = 0;
    // For example, (100, 200, 300) must be found at (-3.81, 11.43, -7.62).
    g_AL.getSource3f(id, AL_POSITION, &ax, &ay, &az);
    // Audio space: (-0.0381 x, 0.0381 z, -0.0381 y).
    return Near(ax, -0.0381f * x) && Near(ay, 0.0381f * z) && Near(az, -0.0381f * y);
}

// ---- the four interfaces, slot by slot ----

void ConnectHost(IHXShared* shared) {
    // The console comes first because the messages of the two engine connections are printed
    // through it.
    CALL(shared->ConnectConsole(g_ConsoleTable));
    Check(Printed("\n\nConsole Interface Connected\n"), "slot 1 ConnectConsole prints its message");
    CALL(shared->ConnectServerEngine(g_ServerTable));
    Check(Printed("\n\nServer Engine Interface Connected\n"),
          "slot 2 ConnectServerEngine prints its message");
    CALL(shared->ConnectClientEngine(g_ClientTable));
    Check(Printed("\n\nClient Engine Interface Connected\n"),
          "slot 3 ConnectClientEngine prints its message");
    // Slot 0, the deleting destructor: the object is static and stays usable.
    CALL(delete shared);
    // A second copy of the message can only come from this call, so the count of 2 shows that the
    // object still works after its destructor.
    CALL(shared->ConnectConsole(g_ConsoleTable));
    Check(CountPrinted("\n\nConsole Interface Connected\n") == 2,
          "after slot 0 the host connection still works");
}

// The order matters: messages are registered before any is sent, the event is precached before a
// sound plays, and scripts are added before they are loaded. ClientSlots relies on the state this
// leaves.
void ServerSlots(ISoundSystem* server) {
    CALL(server->Init());
    CALL(server->Shutdown());
    CALL(server->RegisterMessages());
    Check(g_Registered == 4 && Same(g_RegisteredNames[0], "PlaySS") &&
              Same(g_RegisteredNames[1], "StopSS") && Same(g_RegisteredNames[2], "PlayMus") &&
              Same(g_RegisteredNames[3], "StopMus"),
          "slot 14 RegisterMessages registers PlaySS, StopSS, PlayMus, StopMus");
    CALL(server->PrecacheSoundEvent());
    Check(g_PrecacheCalls == 1, "slot 2 PrecacheSoundEvent precaches the event once");
    CALL(server->AddScript("scripts/extra.txt"));
    CALL(server->LoadScripts(false));
    // Declared outside CALL, whose block would otherwise end their lives before the checks read
    // them.
    u32 beep = 0, extra = 0, none = 0, upper = 0;
    CALL(beep = server->GetSoundIndex("test.beep"));
    CALL(extra = server->GetSoundIndex("test.extra"));
    CALL(none = server->GetSoundIndex("test.none"));
    CALL(upper = server->GetSoundIndex("TEST.BEEP"));
    Check(beep == 0 && extra == 1, "slot 5 GetSoundIndex numbers the script's and the added script's sounds");
    Check(none == 65535 && upper == 65535, "slot 5 on the server: unknown and other letter case give 65535");

    // The stubs behind the server table all raise this counter, so an unchanged value shows that
    // none of them was called.
    int calls = g_ServerCalls;
    CALL(server->PlaySoundWithOverrides("test.beep", 1, 2, 3, 0.5f, 90, 0));
    CALL(server->HUD_Init());
    CALL(server->Update(1, 2, 3, 0, 1, 0, 7, 8, 9, 1));
    CALL(server->UseLocalVariant());
    Check(g_ServerCalls == calls, "server slots 6, 12, 13, 15 call nothing on the host");

    CALL(server->PlaySoundByIndex(1, 10, 20, 30, 0, false));
    Check(g_Events == 1 && g_LastEventIndex == 1, "slot 16 PlaySoundByIndex plays the event with the index");
    CALL(server->PlaySound("test.none", 0, 0, 0, 0, false));
    Check(Printed("test.none has not been registered in sounds.txt\n"),
          "slot 7 PlaySound of an unknown name says so");
    Check(g_Events == 1, "an unknown name plays nothing");

    // Counted from here, so messages from earlier steps do not matter.
    int sent = g_MessagesSent;
    CALL(server->StopSound("test.beep", 5));
    CALL(server->StopSoundByIndex(1, 0));
    CALL(server->PlayMusicTo(1, 2, 3, "theme", true));
    CALL(server->PlayMusic("theme", false));
    CALL(server->StopMusic());
    Check(g_MessagesSent == sent + 5, "slots 8, 17, 9, 10, 11 send one message each");
    // With another number of messages the positions below would refer to the wrong ones, so the
    // single failure above has to do.
    if (g_MessagesSent == sent + 5) {
        Check(g_MessageIds[sent] == g_RegisteredIds[1] && g_MessageIds[sent + 1] == g_RegisteredIds[1],
              "StopSound and StopSoundByIndex send StopSS");
        Check(g_MessageIds[sent + 2] == g_RegisteredIds[2] && g_MessageHadOrigin[sent + 2],
              "PlayMusicTo sends PlayMus with its origin");
        Check(g_MessageIds[sent + 3] == g_RegisteredIds[2] && !g_MessageHadOrigin[sent + 3],
              "PlayMusic sends PlayMus without origin");
        Check(g_MessageIds[sent + 4] == g_RegisteredIds[3], "StopMusic sends StopMus");
    }
}

// Runs after ServerSlots: it expects the four registrations made there and later plays sounds
// through the server, whose scripts are loaded by then.
void ClientSlots(ISoundSystem* client, ISoundSystem* server) {
    int calls = g_ClientCalls;
    CALL(client->RegisterMessages());
    CALL(client->PrecacheSoundEvent());
    Check(g_ClientCalls == calls && g_Registered == 4, "client slots 2 and 14 do nothing");

    CALL(client->Init());
    CALL(client->Shutdown());
    CALL(client->HUD_Init());
    Check(g_UserMessageHooks == 4, "slot 12 HUD_Init hooks the four messages");
    // The number of hooks is left open; what the later steps need is that the callback is set.
    Check(g_EngineEventHooks >= 1 && g_EventCallback, "the client hooks the sound event");
    CALL(client->AddScript("scripts/extra.txt"));
    CALL(client->LoadScripts(false));
    u32 upper = 0, extra = 0;
    CALL(upper = client->GetSoundIndex("TEST.BEEP"));
    CALL(extra = client->GetSoundIndex("test.extra"));
    // The same upper-case name gave 65535 on the server, so the two objects really differ in how
    // they look names up.
    Check(upper == 0 && extra == 1, "slot 5 on the client ignores letter case");
    if (!LoadOpenAL()) {
        // Records the failure and skips the rest, as each later check needs OpenAL's answers.
        Check(false, "OpenAL32.dll answers");
        return;
    }
    // The listener at the origin, volume 0.5 read from the record's offset 12.
    CALL(client->Update(0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    // Starting from 0, the check cannot pass if the query writes nothing.
    float gain = 0;
    g_AL.getListenerf(AL_GAIN, &gain);
    Check(Near(gain, 0.5f), "slot 13 Update sets the master volume from the console variable");

    Snapshot();
    // Entity 0 means that no entity owns the sound, which the stop below depends on.
    CALL(client->PlaySound("test.beep", 100, 200, 300, 0, false));
    u32 source = 0;
    Check(StartedSince(&source) == 1, "slot 7 PlaySound starts a voice");
    Check(source && SourceAt(source, 100, 200, 300), "the voice sits at the sound's position");
    CALL(client->StopSound("test.beep", 0));
    Check(Printed("Cannot stop un-owned sounds (index = %i)\n") && Playing(source),
          "slot 8 StopSound leaves an un-owned sound playing and says so");

    Snapshot();
    CALL(client->PlaySoundWithOverrides("test.beep", 1, 2, 3, 0.25f, 100, 0));
    Check(StartedSince(&source) == 1, "slot 6 PlaySoundWithOverrides starts a voice");
    float voiceGain = 0;
    g_AL.getSourcef(source, AL_GAIN, &voiceGain);
    // The master volume of 0.5 sits on the listener, so the source's own gain is the plain 0.25
    // and not 0.125.
    Check(Near(voiceGain, 0.25f), "its volume is the override");
    CALL(client->UseLocalVariant());
    Snapshot();
    // Index 1 is test.extra, and entity 5 owns the sound, so unlike the one before it can be
    // stopped.
    CALL(client->PlaySoundByIndex(1, 4, 5, 6, 5, false));
    Check(StartedSince(&source) == 1, "slot 16 PlaySoundByIndex starts a voice");
    CALL(client->StopSoundByIndex(1, 5));
    Check(!Playing(source), "slot 17 StopSoundByIndex stops it");
    Check(g_RandomCalls > 0, "the client draws through the host's random entries");

    // A sound the server plays reaches the client as the host's event record:
    // entity at 4, origin at 8, index at 56. Entity 9 has no record, so the
    // voice sits at the event's origin and is kept for entity 9.
    int events = g_Events;
    Snapshot();
    CALL(server->PlaySound("test.beep", -50, 60, 70, 9, false));
    Check(g_Events == events + 1 && g_LastEventIndex == 0, "the server plays the event for test.beep");
    Check(StartedSince(&source) == 1, "the client plays the event");
    Check(SourceAt(source, -50, 60, 70), "at the event record's origin");
    CALL(client->StopSound("test.beep", 9));
    Check(!Playing(source), "for the event record's entity");

    // Entity 5 has a record: the voice starts at its origin (offset 2888),
    // follows it at each Update, and is muted while the integers at 700 of
    // its record and the local player's differ.
    Put(g_Entity5, 2888, 11.0f);
    Put(g_Entity5, 2892, 22.0f);
    Put(g_Entity5, 2896, 33.0f);
    // Set before the sound starts, so the muting can be seen at the first Update.
    Put(g_Entity5, 700, 2);
    Snapshot();
    // The event's origin differs on purpose from the record's (11, 22, 33), so the voice's
    // position shows which of the two was used.
    CALL(server->PlaySound("test.beep", -50, 60, 70, 5, false));
    Check(StartedSince(&source) == 1 && SourceAt(source, 11, 22, 33),
          "a voice on an entity starts at the entity record's origin");
    Put(g_Entity5, 2888, 44.0f);
    Put(g_Entity5, 2892, 55.0f);
    Put(g_Entity5, 2896, 66.0f);
    CALL(client->Update(0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    g_AL.getSourcef(source, AL_GAIN, &voiceGain);
    Check(SourceAt(source, 44, 55, 66), "the attached voice follows the entity record's origin");
    Check(Near(voiceGain, 0.0f), "it is silent while the records' integers at 700 differ");
    Put(g_Entity5, 700, 1);
    // Changing the record alone does nothing to the voice; the new gain is looked for only after
    // another Update.
    CALL(client->Update(0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    g_AL.getSourcef(source, AL_GAIN, &voiceGain);
    Check(Near(voiceGain, 1.0f), "and heard again when they agree");
    CALL(client->StopSound("test.beep", 5));
    Check(!Playing(source), "slot 8 StopSound stops the entity's sound");

    Snapshot();
    CALL(client->PlayMusic("theme", true));
    // The track starts on the audio library's streaming thread.
    for (int i = 0; i < 200 && StartedSince() == 0; ++i) Sleep(10);
    // The loop above waits at most 200 * 10 ms, about 2 s, so a track that never starts fails here
    // instead of hanging.
    Check(StartedSince() == 1, "slot 10 PlayMusic plays the track");
    CALL(client->PlayMusicTo(1, 2, 3, "theme", false));
    CALL(client->StopMusic());
    CALL(client->Update(0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
    CALL(client->Shutdown());
    // Looks at all sources and not only new ones, so un-owned sounds that are still playing must
    // be gone as well.
    Check(PlayingSources() == 0, "slot 1 Shutdown leaves nothing playing");
}

// Apart from Init's message, only the stack is checked here: each call has to return and remove
// its arguments, and what would be drawn is not examined.
void OverlaySlots(IDebugOverlay* overlay) {
    Vector3 a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, zero{0, 0, 0};
    Vector3 mesh[3] = {a, b, c};
    float v0 = 1, v1 = 2;
    CALL(overlay->Init());
    // Without a GL context GLEW fails; the overlay says so and is ready anyway.
    Check(Printed("glewInit() err = %i\n"), "slot 8 Init reports GLEW's result");
    CALL(overlay->SetAddingDisabled(false));
    CALL(overlay->AddBox(a, zero, b, zero, 255, 0, 0, 255, 5.0f, true));
    CALL(overlay->AddSphere(a, 2.5f, 8, 6, 0, 255, 0, 255, 5.0f, false));
    CALL(overlay->AddTriangle(a, b, c, 0, 0, 255, 255, 5.0f));
    CALL(overlay->AddMesh(zero, zero, mesh, 3, 1, 2, 3, 4, 5.0f));
    CALL(overlay->AddLine(a, b, 9, 9, 9, 9, 0.0f));
    CALL(overlay->AddTwoPointItem(a, b, v0, v1, 1, 1, 1, 1, 1.0f, true));
    // The only call here with a structure by value; a library expecting a reference would remove 8
    // bytes too few.
    CALL(overlay->AddArrow(a, c, 0.5f, Vector3{0, 0, 1}, 10, 20, 30, 40, 2.0f));
    CALL(overlay->Draw());
    CALL(overlay->SetAddingDisabled(true));
    CALL(overlay->Clear());
    // Draw has now been called both with items added and after Clear.
    CALL(overlay->Draw());
}

int Run() {
    BuildTables();
    void* module = LoadLibraryA("hx_shared.dll");
    if (!module) {
        Write("FAIL: hx_shared.dll does not load\n");
        return 1;
    }
    auto create = reinterpret_cast<CreateInterfaceFn>(GetProcAddress(module, "CreateInterface"));
    if (!create) {
        Write("FAIL: hx_shared.dll exports no CreateInterface\n");
        return 1;
    }
    // Neither 0 nor 1, so the checks below show that the library wrote the result itself: 0 for
    // found, 1 for not found.
    int code = -1;
    void* shared = nullptr;
    CALL(shared = create("HXSharedInterfaceV001", &code));
    Check(shared && code == 0, "CreateInterface finds HXSharedInterfaceV001");
    void* missing = nullptr;
    CALL(missing = create("hxsharedinterfacev001", &code));
    Check(!missing && code == 1, "CreateInterface compares names exactly");
    // The null pointer also tests that a caller may leave the return code out.
    void* server = create("SoundSystemV001", nullptr);
    void* client = create("SoundSystemClientV001", nullptr);
    void* overlay = create("DebugOverlayV001", nullptr);
    // The server and the client must be two objects, or the different behaviour checked below
    // could not hold.
    if (!shared || !server || !client || !overlay || server == client) {
        Write("FAIL: the four services are not all there\n");
        return 1;
    }
    // The host has to be connected before the other services are used, since they print and call
    // through its tables.
    ConnectHost(static_cast<IHXShared*>(shared));
    ServerSlots(static_cast<ISoundSystem*>(server));
    ClientSlots(static_cast<ISoundSystem*>(client), static_cast<ISoundSystem*>(server));
    OverlaySlots(static_cast<IDebugOverlay*>(overlay));
    // A game module may unload the library: the call must return (a hang
    // here fails the test by its time limit).
    FreeLibrary(module);
    // From here on, pointers into the library, such as the event callback and the registered
    // names, must not be used.
    Write("FreeLibrary returned\n");
    if (g_Failures == 0) {
        Write("every slot of the four interfaces answered through the MSVC layout\n");
    } else {
        Write("the host console:\n");
        for (int i = 0; i < g_ConsoleCount; ++i) Write(g_Console[i]);
    }
    return g_Failures;
}

}  // namespace

// With no C runtime there is no main and nothing to return to, so the program has to end through
// ExitProcess. Any number of failures becomes 1, which leaves 2 for a moved stack.
extern "C" void __cdecl Start() { ExitProcess(Run() == 0 ? 0 : 1); }
