#include "Loopback.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>

namespace hxhost::loopback {
namespace {

using OpenDeviceFn = ALCdevice* (*)(const ALCchar*);
using CreateContextFn = ALCcontext* (*)(ALCdevice*, const ALCint*);

// The process's one loopback set-up: the audio library reaches it through
// the interposed entry points, which have no other way in.
struct Loopback {
    bool enabled = false;
    int sampleRate = 44100;
    OpenDeviceFn realOpenDevice = nullptr;
    CreateContextFn realCreateContext = nullptr;
    LPALCLOOPBACKOPENDEVICESOFT openLoopback = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    ALCdevice* device = nullptr;  // the last loopback device handed out
};

Loopback& State() {
    static Loopback state;
    return state;
}

// OpenAL's own functions, past the ones this program defines.
void FindRealFunctions(Loopback& s) {
    if (!s.realOpenDevice) s.realOpenDevice = reinterpret_cast<OpenDeviceFn>(dlsym(RTLD_NEXT, "alcOpenDevice"));
    if (!s.realCreateContext)
        s.realCreateContext = reinterpret_cast<CreateContextFn>(dlsym(RTLD_NEXT, "alcCreateContext"));
}

}  // namespace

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
    ALCdevice* probe = s.openLoopback(nullptr);
    if (!probe) return false;
    const bool supported = s.formatSupported(probe, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    alcCloseDevice(probe);
    if (!supported) return false;
    s.sampleRate = sampleRate;
    s.enabled = true;
    return true;
}

void Render(float* out, std::size_t frames) {
    Loopback& s = State();
    ALCcontext* context = s.enabled ? alcGetCurrentContext() : nullptr;
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (device && device == s.device) {
        s.renderSamples(device, out, static_cast<ALCsizei>(frames));
    } else {
        std::fill(out, out + 2 * frames, 0.0f);
    }
}

bool StreamAwaitsRefill(const std::vector<unsigned>& streams) {
    bool waiting = false;
    for (ALuint id : streams) {
        if (!alIsSource(id)) continue;
        ALint state = 0, queued = 0, processed = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
        if (state == AL_PLAYING && processed > 0 && queued - processed < 2) waiting = true;
    }
    alGetError();
    return waiting;
}

bool OutputDisconnected() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    ALCint connected = 1;
    if (device && alcIsExtensionPresent(device, "ALC_EXT_disconnect"))
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return !connected;
}

}  // namespace hxhost::loopback

using hxhost::loopback::State;

extern "C" {

__attribute__((visibility("default"))) ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* name) {
    auto& s = State();
    hxhost::loopback::FindRealFunctions(s);
    if (!s.enabled || name) return s.realOpenDevice ? s.realOpenDevice(name) : nullptr;
    ALCdevice* device = s.openLoopback(nullptr);
    if (device) s.device = device;
    return device;
}

__attribute__((visibility("default"))) ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device,
                                                                                  const ALCint* attributes) {
    auto& s = State();
    hxhost::loopback::FindRealFunctions(s);
    if (!s.realCreateContext) return nullptr;
    if (!s.enabled || device != s.device || attributes) return s.realCreateContext(device, attributes);
    const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                             ALC_FREQUENCY, s.sampleRate, 0};
    return s.realCreateContext(device, format);
}

}  // extern "C"
