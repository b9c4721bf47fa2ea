#include "audio/MixClock.h"

#include <AL/alc.h>
#include <AL/alext.h>

namespace hx::audio {

namespace {

ALCdevice* CurrentDevice() {
    ALCcontext* context = alcGetCurrentContext();
    return context ? alcGetContextsDevice(context) : nullptr;
}

}  // namespace

// Both extensions are needed: without the connection state a disconnect,
// which stops voices without mixing, could not be told from a clock at rest.
MixClock MixClock::OfCurrentDevice() {
    MixClock clock;
    ALCdevice* device = CurrentDevice();
    if (device && alcIsExtensionPresent(device, "ALC_SOFT_device_clock") &&
        alcIsExtensionPresent(device, "ALC_EXT_disconnect"))
        clock.m_read = reinterpret_cast<Function>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    return clock;
}

std::optional<std::int64_t> MixClock::Read() const {
    m_latest.reset();
    if (!m_read) return std::nullopt;
    ALCdevice* device = CurrentDevice();
    if (!device) return std::nullopt;
    // The clock first: a disconnect after it is one after the reading.
    ALCint64SOFT clock = -1;
    reinterpret_cast<LPALCGETINTEGER64VSOFT>(m_read)(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    ALCint connected = ALC_FALSE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE || clock < 0) return std::nullopt;
    m_latest = clock;
    return clock;
}

}  // namespace hx::audio
