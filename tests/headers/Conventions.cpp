// Compiled with callee-pops as the default convention (-mrtd): every exported
// function and every host entry type must still be the caller-pops C call,
// or a module built that way would leave the stack off by the arguments'
// size after each call.
#include <type_traits>

#include "CreateInterface.h"
#include "HostInterface.h"

#if defined(_WIN32)
#define C_CALL __cdecl
#else
#define C_CALL __attribute__((__cdecl__))
#endif

// The default really is another convention here, so the checks below can fail.
static_assert(!std::is_same<void (*)(int), void(C_CALL*)(int)>::value,
              "compile this file with callee-pops as the default convention");

#define HX_EXPECT_C_CALL(type, signature) \
    static_assert(std::is_same<type, signature>::value, #type " is a C call")

HX_EXPECT_C_CALL(decltype(&CreateInterface), void*(C_CALL*)(const char*, int*));
HX_EXPECT_C_CALL(CreateInterfaceFn, void*(C_CALL*)(const char*, int*));

namespace h = hx::host;
HX_EXPECT_C_CALL(h::UserMessageHandler, int(C_CALL*)(const char*, int, void*));
HX_EXPECT_C_CALL(h::EngineEventCallback, void(C_CALL*)(void*));
HX_EXPECT_C_CALL(h::PrintFn, void(C_CALL*)(const char*, ...));
HX_EXPECT_C_CALL(h::HookUserMessageFn, int(C_CALL*)(const char*, h::UserMessageHandler));
HX_EXPECT_C_CALL(h::LocalPlayerRecordFn, void*(C_CALL*)());
HX_EXPECT_C_CALL(h::EntityRecordByIndexFn, void*(C_CALL*)(int));
HX_EXPECT_C_CALL(h::HostTimeFn, float(C_CALL*)());
HX_EXPECT_C_CALL(h::RandomFloatInRangeFn, float(C_CALL*)(float, float));
HX_EXPECT_C_CALL(h::RandomIntInRangeFn, int(C_CALL*)(int, int));
HX_EXPECT_C_CALL(h::HookEngineEventFn, void(C_CALL*)(const char*, h::EngineEventCallback));
HX_EXPECT_C_CALL(h::GameDirectoryFn, const char*(C_CALL*)());
HX_EXPECT_C_CALL(h::FindConsoleVariableFn, void*(C_CALL*)(const char*));
HX_EXPECT_C_CALL(h::BeginUserMessageFn, void(C_CALL*)(int, int, const float*, void*));
HX_EXPECT_C_CALL(h::EndUserMessageFn, void(C_CALL*)());
HX_EXPECT_C_CALL(h::WriteMessageByteFn, void(C_CALL*)(int));
HX_EXPECT_C_CALL(h::WriteMessageInt32Fn, void(C_CALL*)(int));
HX_EXPECT_C_CALL(h::WriteMessageStringFn, void(C_CALL*)(const char*));
HX_EXPECT_C_CALL(h::EntityHandleOfIndexFn, void*(C_CALL*)(int));
HX_EXPECT_C_CALL(h::RegisterUserMessageFn, int(C_CALL*)(const char*, int));
HX_EXPECT_C_CALL(h::PrecacheEngineEventFn, unsigned short(C_CALL*)(int, const char*));
HX_EXPECT_C_CALL(h::PlaybackEngineEventFn,
                 void(C_CALL*)(int, void*, unsigned short, float, const float*, const float*, float,
                               float, int, int, int, int));
