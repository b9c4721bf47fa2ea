/*
 * One static record links the intercepted OpenAL calls with hxhost's own. Enable fills it,
 * OpenDevice notes the loopback device it hands out, and CreateContext and Render treat only that
 * device specially. Enable therefore has to run before the audio library opens its device; a
 * device opened earlier is an ordinary one, and Render answers with silence. The last two
 * functions query OpenAL's current context and do not use the record.
 */
#include "Loopback.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>

namespace hxhost::loopback {
namespace {

using OpenDeviceFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using CreateContextFn = ALCcontext*(ALC_APIENTRY*)(ALCdevice*, const ALCint*);

// The process's one loopback set-up: the audio library reaches it through
// the interposed entry points, which have no other way in.
struct Loopback {
    // Set as Enable's last step, so true also means that the three loopback functions below were
    // found. Nothing here clears it again.
    bool enabled = false;
    int sampleRate = 44100;
    // The real functions are reached through these pointers because, outside Windows, calling
    // alcOpenDevice by name would land in this program's own definition and recurse.
    OpenDeviceFn realOpenDevice = nullptr;
    CreateContextFn realCreateContext = nullptr;
    LPALCLOOPBACKOPENDEVICESOFT openLoopback = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    // Kept for comparison only; closing it is left to whoever opened it.
    ALCdevice* device = nullptr;  // the last loopback device handed out
};

// A function-local static is built on first use, so the entry points work even if a call arrives
// during static initialisation.
Loopback& State() {
    static Loopback state;
    return state;
}

#if defined(_WIN32)
// OpenAL's own functions, in its DLL.
void FindRealFunctions(Loopback& s) {
    // This neither loads the DLL nor adds a reference. If it is not loaded yet the pointers stay
    // null, and the next call tries again.
    HMODULE openAl = ::GetModuleHandleA("OpenAL32.dll");
    if (!openAl) return;
    if (!s.realOpenDevice)
        s.realOpenDevice = reinterpret_cast<OpenDeviceFn>(reinterpret_cast<void*>(::GetProcAddress(openAl, "alcOpenDevice")));
    if (!s.realCreateContext)
        s.realCreateContext = reinterpret_cast<CreateContextFn>(reinterpret_cast<void*>(::GetProcAddress(openAl, "alcCreateContext")));
}
#else
// OpenAL's own functions, past the ones this program defines.
void FindRealFunctions(Loopback& s) {
    // RTLD_NEXT starts the search after the object making the call. An ordinary lookup could
    // return the definition at the end of this file.
    if (!s.realOpenDevice) s.realOpenDevice = reinterpret_cast<OpenDeviceFn>(dlsym(RTLD_NEXT, "alcOpenDevice"));
    if (!s.realCreateContext)
        s.realCreateContext = reinterpret_cast<CreateContextFn>(dlsym(RTLD_NEXT, "alcCreateContext"));
}
#endif

}  // namespace

// The two entry points the audio library's calls reach.
ALCdevice* OpenDevice(const ALCchar* name) {
    auto& s = State();
    // Looked up here as well as in Enable, since the library may open a device without Enable
    // having run.
    FindRealFunctions(s);
    // A device asked for by name goes to OpenAL even when loopback is on.
    if (!s.enabled || name) return s.realOpenDevice ? s.realOpenDevice(name) : nullptr;
    ALCdevice* device = s.openLoopback(nullptr);
    if (device) s.device = device;
    return device;
}

ALCcontext* CreateContext(ALCdevice* device, const ALCint* attributes) {
    auto& s = State();
    FindRealFunctions(s);
    if (!s.realCreateContext) return nullptr;
    // Attributes from the caller are passed on as they are; only a bare request on our device gets
    // the render format.
    if (!s.enabled || device != s.device || attributes) return s.realCreateContext(device, attributes);
    // Key and value pairs ended by 0. A loopback device has no hardware format to fall back on, so
    // channels, sample type and rate must all be given. Render counts on two floats a frame.
    const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                             ALC_FREQUENCY, s.sampleRate, 0};
    return s.realCreateContext(device, format);
}

#if defined(_WIN32)

namespace {

// The import table needs functions with OpenAL's calling convention, which these wrappers supply.
ALCdevice* ALC_APIENTRY OpenDeviceEntry(const ALCchar* name) { return OpenDevice(name); }
ALCcontext* ALC_APIENTRY CreateContextEntry(ALCdevice* device, const ALCint* attributes) {
    return CreateContext(device, attributes);
}

// Points every entry of module's import table that holds from at to instead;
// the number of entries changed.
int RedirectImports(HMODULE module, void* from, void* to) {
    // A module handle is the address the module is loaded at, and the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return 0;
    int changed = 0;
    // The descriptor list ends at an entry whose Name is 0. FirstThunk leads to the addresses the
    // loader filled in, ended by a null, so entries are matched by address rather than by function
    // name.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); entry->u1.Function; ++entry) {
            if (reinterpret_cast<void*>(entry->u1.Function) != from) continue;
            // The page may be read-only, so it is made writable for the one store and then given
            // its old protection back. If that is refused, the entry keeps its value and is not
            // counted.
            DWORD protection = 0;
            if (!::VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &protection))
                continue;
            entry->u1.Function = reinterpret_cast<decltype(entry->u1.Function)>(to);
            ::VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, protection, &protection);
            ++changed;
        }
    }
    return changed;
}

}  // namespace

bool Attach(const char* libraryFile) {
    Loopback& s = State();
    FindRealFunctions(s);
    HMODULE library = ::GetModuleHandleA(libraryFile);
    if (!library || !s.realOpenDevice || !s.realCreateContext) return false;
    const int devices =
        RedirectImports(library, reinterpret_cast<void*>(s.realOpenDevice), reinterpret_cast<void*>(&OpenDeviceEntry));
    const int contexts = RedirectImports(library, reinterpret_cast<void*>(s.realCreateContext),
                                         reinterpret_cast<void*>(&CreateContextEntry));
    // Both functions must have been redirected. A second call finds no entry still holding the
    // real addresses and returns false.
    return devices > 0 && contexts > 0;
}

#else

// The executable's exported definitions below come before OpenAL's.
bool Attach(const char*) { return true; }

#endif

bool Enable(int sampleRate) {
    Loopback& s = State();
    FindRealFunctions(s);
    if (!s.realOpenDevice || !s.realCreateContext || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    s.openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    s.formatSupported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!s.openLoopback || !s.renderSamples || !s.formatSupported) return false;
    // Format support can only be asked of a device. The probe is opened directly rather than
    // through OpenDevice, so it is never recorded as the library's device.
    ALCdevice* probe = s.openLoopback(nullptr);
    if (!probe) return false;
    const bool supported = s.formatSupported(probe, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    alcCloseDevice(probe);
    if (!supported) return false;
    // Stored only after every check has passed, so a failed first call leaves requests going to
    // the real device.
    s.sampleRate = sampleRate;
    s.enabled = true;
    return true;
}

void Render(float* out, std::size_t frames) {
    Loopback& s = State();
    ALCcontext* context = s.enabled ? alcGetCurrentContext() : nullptr;
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    // Rendering on request works only for a loopback device, so a current context on another
    // device gives silence.
    if (device && device == s.device) {
        s.renderSamples(device, out, static_cast<ALCsizei>(frames));
    } else {
        std::fill(out, out + 2 * frames, 0.0f);
    }
}

bool StreamAwaitsRefill(const std::vector<unsigned>& streams) {
    bool waiting = false;
    for (ALuint id : streams) {
        // A stream may have been deleted since its name was collected; such names are skipped.
        if (!alIsSource(id)) continue;
        ALint state = 0, queued = 0, processed = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
        // The queued count includes buffers already played. With 4 queued and 3 processed one is
        // left, so the stream is waiting; with 2 processed two are left and it is not.
        if (state == AL_PLAYING && processed > 0 && queued - processed < 2) waiting = true;
    }
    // Clears an error the queries may have raised, for example when a source vanishes in between,
    // so that it does not show up at a later check elsewhere.
    alGetError();
    return waiting;
}

bool OutputDisconnected() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    // No context, or no disconnect extension, counts as connected.
    ALCint connected = 1;
    if (device && alcIsExtensionPresent(device, "ALC_EXT_disconnect"))
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return !connected;
}

}  // namespace hxhost::loopback

#if !defined(_WIN32)
extern "C" {

// C linkage and default visibility give the function the plain exported name to which the dynamic
// linker binds the library's call.
__attribute__((visibility("default"))) ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
    return hxhost::loopback::OpenDevice(name);
}

__attribute__((visibility("default"))) ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device,
                                                                                  const ALCint* attributes) {
    return hxhost::loopback::CreateContext(device, attributes);
}

}  // extern "C"
#endif
