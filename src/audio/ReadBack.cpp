/*
 * Reads source and listener state straight from OpenAL into plain structs. ReadSource and
 * ProbeSources share ReadSourceId, one starting from a voice's stored source name and the other
 * from a scan of names. The calls act on the current context, so they need one to exist.
 */
#include "audio/ReadBack.h"

#include <AL/al.h>

#include "audio/Voice.h"

namespace hx::audio {

namespace {

// A context has at most 256 sources; names are handed out from 1 upwards
// and reused, so a few hundred cover every one a process holds.
constexpr ALuint kHighestSourceProbed = 2048;

// AL_INITIAL, a source that has never played, is reported as Stopped just like AL_STOPPED.
PlayStatus ToStatus(ALint state) {
    if (state == AL_PLAYING) return PlayStatus::Playing;
    if (state == AL_PAUSED) return PlayStatus::Paused;
    return PlayStatus::Stopped;
}

SourceState ReadSourceId(ALuint id) {
    SourceState s;
    // OpenAL leaves an output untouched when a query fails, so the locals start with defined
    // values.
    ALint state = AL_INITIAL, relative = 0, looping = 0, buffer = 0, offset = 0, type = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    alGetSourcef(id, AL_GAIN, &s.gain);
    alGetSourcef(id, AL_PITCH, &s.pitch);
    alGetSource3f(id, AL_POSITION, &s.position.x, &s.position.y, &s.position.z);
    alGetSourcei(id, AL_SOURCE_RELATIVE, &relative);
    alGetSourcei(id, AL_LOOPING, &looping);
    alGetSourcef(id, AL_ROLLOFF_FACTOR, &s.rolloff);
    alGetSourcef(id, AL_REFERENCE_DISTANCE, &s.referenceDistance);
    alGetSourcei(id, AL_BUFFER, &buffer);
    alGetSourcei(id, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(id, AL_SOURCE_TYPE, &type);
    s.status = ToStatus(state);
    s.relative = relative == AL_TRUE;
    s.looping = looping == AL_TRUE;
    s.buffer = static_cast<unsigned>(buffer);
    s.sampleOffset = offset;
    s.streaming = type == AL_STREAMING;
    return s;
}

}  // namespace

// Voice declares this function a friend, which is why it, and not ReadSourceId, touches m_source.
SourceState ReadSource(const Voice& voice) { return ReadSourceId(voice.m_source); }

ListenerState ReadListener() {
    ListenerState l;
    float orientation[6] = {};
    alGetListener3f(AL_POSITION, &l.position.x, &l.position.y, &l.position.z);
    // OpenAL returns six floats, the forward vector first and then the up vector.
    alGetListenerfv(AL_ORIENTATION, orientation);
    alGetListenerf(AL_GAIN, &l.gain);
    l.forward = {orientation[0], orientation[1], orientation[2]};
    l.up = {orientation[3], orientation[4], orientation[5]};
    return l;
}

int TakeError() { return alGetError(); }

// The final alGetError also discards an error recorded before the scan, so call TakeError first if
// that error matters.
std::vector<ProbedSource> ProbeSources() {
    std::vector<ProbedSource> sources;
    for (ALuint id = 1; id <= kHighestSourceProbed; ++id)
        if (alIsSource(id)) sources.push_back({id, ReadSourceId(id)});
    alGetError();  // the names that are not sources leave no error behind
    return sources;
}

}  // namespace hx::audio
