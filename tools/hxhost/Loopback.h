// Rendering faster than real time: OpenAL Soft's loopback device, driven by
// hxhost block by block instead of by a sound card's clock. The loopback
// device is OpenAL's own, so this is the one part of hxhost that speaks to
// OpenAL directly; the rest goes through the library's audio layer.
//
// The audio library opens its own device with alcOpenDevice(NULL) and
// alcCreateContext(device, NULL). hxhost defines both functions and exports
// them, so those calls reach these first (an executable's symbols come before
// its libraries'). Once Enable has run, a request for the default device gets
// a loopback device and its context gets the render format; every other call
// goes on to OpenAL unchanged. The library itself is not touched.
//
// On Windows the library imports both functions from OpenAL32.dll by its
// import table, which an executable's definitions never reach: once the
// library is loaded, and before it makes its first audio object, Attach
// points those two entries of its table at hxhost's functions instead.
#pragma once

#include <cstddef>
#include <vector>

namespace hxhost::loopback {

// From now on the default device is a loopback device rendering stereo
// 32-bit float at this rate. False when OpenAL has no loopback support.
bool Enable(int sampleRate);

// Makes the loaded library (by file name) call hxhost's two functions: on
// Linux they come first already; on Windows its import table is changed.
// False when that cannot be done.
bool Attach(const char* libraryFile);

// Renders frames of stereo samples from the current context's device into
// out (2 * frames floats). Silence when no device of ours is open: the
// library opens the device with its first audio object and closes it with
// the last.
void Render(float* out, std::size_t frames);

// Whether one of these music streams (sources by name) is down to its last
// queued buffer while buffers it has played wait to be taken back and
// refilled by the audio library's streaming thread.
bool StreamAwaitsRefill(const std::vector<unsigned>& streams);

// Whether the current device has been lost (OpenAL's wave writer drops its
// device when a write fails).
bool OutputDisconnected();

}  // namespace hxhost::loopback
