// What a voice or a music stream is doing, as the audio library reports it.
#pragma once

namespace hx::audio {

enum class PlayStatus { Stopped, Paused, Playing };

}  // namespace hx::audio
