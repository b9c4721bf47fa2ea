// A game module whose compiler makes callee-pops (stdcall) the default, as
// Microsoft's /Gz does: compiled here for the MSVC ABI with -mrtd and no C
// runtime, it includes the public CreateInterface.h, loads hx_shared.dll and
// calls CreateInterface through CreateInterfaceFn. The header's convention
// decides who removes the arguments; if it were left to the default, the
// stack would be 8 bytes off after every call.
#include "CreateInterface.h"

typedef unsigned int u32;

extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void __stdcall ExitProcess(u32 code);
__declspec(dllimport) void* __stdcall GetStdHandle(u32 which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, u32 size, u32* written,
                                              void* overlapped);
int _fltused = 0;
}

namespace {

void Write(const char* text) {
    u32 length = 0;
    while (text[length]) ++length;
    u32 written = 0;
    WriteFile(GetStdHandle(static_cast<u32>(-11)), text, length, &written, nullptr);
}

// The stack pointer around one call through the factory, in bytes moved.
int StackMoved(CreateInterfaceFn create, const char* name, int* code, void** result) {
    u32 before, after;
    __asm__ volatile("movl %%esp, %0" : "=r"(before)::"memory");
    *result = create(name, code);
    __asm__ volatile("movl %%esp, %0" : "=r"(after)::"memory");
    return static_cast<int>(after - before);
}

int Run() {
    void* module = LoadLibraryA("hx_shared.dll");
    if (!module) {
        Write("FAIL: hx_shared.dll does not load\n");
        return 1;
    }
    auto create = reinterpret_cast<CreateInterfaceFn>(GetProcAddress(module, "CreateInterface"));
    if (!create) {
        Write("FAIL: no CreateInterface\n");
        return 1;
    }
    int failures = 0;
    struct Case {
        const char* name;
        int code;
        bool found;
    } const cases[] = {
        {"SoundSystemV001", IFACE_OK, true},
        {"SoundSystemV002", IFACE_FAILED, false},
        {"HXSharedInterfaceV001", IFACE_OK, true},
    };
    for (const Case& c : cases) {
        int code = -1;
        void* result = nullptr;
        int moved = StackMoved(create, c.name, &code, &result);
        if (moved != 0) {
            Write("FAIL: the stack moved after CreateInterface(\"");
            Write(c.name);
            Write(moved == 8 || moved == -8 ? "\"): by 8 bytes, its two arguments\n" : "\"): by another amount\n");
            ++failures;
        }
        if (code != c.code || (result != nullptr) != c.found) {
            Write("FAIL: CreateInterface(\"");
            Write(c.name);
            Write("\") answered wrongly\n");
            ++failures;
        }
    }
    if (failures == 0) Write("a callee-pops caller: the stack held through every CreateInterface call\n");
    return failures;
}

}  // namespace

extern "C" void __cdecl Start() { ExitProcess(Run() == 0 ? 0 : 1); }
