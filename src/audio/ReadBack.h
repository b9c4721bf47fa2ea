// What the audio device holds, read back from OpenAL itself: for tests,
// tools and fuzzers, which check the effect of the library's calls. Nothing
// in the library reads this to decide anything.
#pragma once

#include <vector>

#include "audio/AudioVector.h"
#include "audio/PlayStatus.h"

namespace hx::audio {

class Voice;

struct SourceState {
    PlayStatus status = PlayStatus::Stopped;
    float gain = 0.0f;
    float pitch = 0.0f;
    AudioVector position;
    bool relative = false;
    bool looping = false;
    float rolloff = 0.0f;
    float referenceDistance = 0.0f;
    unsigned buffer = 0;  // the attached buffer's name in OpenAL; 0 for none
    int sampleOffset = 0;
    bool streaming = false;  // a music stream rather than a voice
};

struct ListenerState {
    AudioVector position;
    AudioVector forward;
    AudioVector up;
    float gain = 0.0f;
};

SourceState ReadSource(const Voice& voice);
ListenerState ReadListener();

// The error OpenAL has recorded since the last call (0 for none), cleared.
int TakeError();

// Every source of the current context, voices and music streams alike, in
// the order of their names (the first few hundred names are looked at).
struct ProbedSource {
    unsigned id;
    SourceState state;
};
std::vector<ProbedSource> ProbeSources();

}  // namespace hx::audio
