// The audio device as a whole: the listener, the global volume, the
// library's own error output, and keeping the device open.
#pragma once

#include <iosfwd>
#include <memory>

#include "audio/AudioVector.h"

namespace hx::audio {

class SampleBuffer;

// Each is one call into the audio library.
void SetListenerPosition(AudioVector position);
void SetListenerDirection(AudioVector forward);
void SetListenerUp(AudioVector up);
void SetGlobalVolume(float points);  // 0..100, every voice and stream

// Whether the default output device can be opened (it is closed again).
bool CanOpenOutputDevice();
// Whether the audio library has its device open now (so that making a
// buffer cannot print), from any thread.
bool DeviceIsOpen();

// Where the audio library writes its own messages (standard error unless
// redirected; null discards them). Returns the previous destination.
std::streambuf* RedirectLibraryMessages(std::streambuf* destination);

// The library opens the device with its first object and closes it (ending
// a wave writer's file) with its last. A hold keeps it open in between.
class DeviceHold {
public:
    DeviceHold();
    ~DeviceHold();
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;

private:
    std::unique_ptr<SampleBuffer> m_resource;
};

}  // namespace hx::audio
