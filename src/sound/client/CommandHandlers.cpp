/*
 * Each message handler starts the shared reader on its body, takes the fields in the order they
 * were written and passes them to one slot of the command target. The sound event handler takes
 * its values from an event record instead and ends in the same slot as PlaySS. With no target set,
 * the handlers do nothing beyond reading.
 */
#include "sound/client/CommandHandlers.h"

#include "hostlink/HostRecords.h"
#include "sound/client/MessageReader.h"

namespace hx::client {

namespace {
constinit ISoundSystem* g_CommandTarget = nullptr;
}

void SetCommandTarget(ISoundSystem* target) { g_CommandTarget = target; }
ISoundSystem* CommandTarget() { return g_CommandTarget; }

int HandlePlaySS(const char*, int size, void* body) {
    BeginMessage(size, body);
    // The fields take 4 + 2 + 2 + 2 + 1 = 11 bytes. Each is read in its own statement because the
    // order in which call arguments are evaluated is unspecified.
    std::int32_t index = ReadLong();
    float x = ReadCoord();
    float y = ReadCoord();
    float z = ReadCoord();
    std::int32_t entity = ReadByte();
    if (g_CommandTarget)
        g_CommandTarget->PlaySoundByIndex(static_cast<SoundIndex>(index), x, y, z, entity, false);
    return 1;
}

int HandleStopSS(const char*, int size, void* body) {
    BeginMessage(size, body);
    std::int32_t index = ReadLong();
    std::int32_t entity = ReadByte();
    if (g_CommandTarget) g_CommandTarget->StopSoundByIndex(static_cast<SoundIndex>(index), entity);
    return 1;
}

int HandlePlayMus(const char*, int size, void* body) {
    BeginMessage(size, body);
    const char* name = ReadText();
    bool loop = ReadByte() > 0;  // a missing byte (-1) plays once
    // The name points into the reader's shared buffer, so it holds only until the next ReadText.
    if (g_CommandTarget) g_CommandTarget->PlayMusic(name, loop);
    return 1;
}

int HandleStopMus(const char*, int, void*) {
    if (g_CommandTarget) g_CommandTarget->StopMusic();
    return 1;
}

void HandleSoundEvent(void* eventRecord) {
    if (!eventRecord || !g_CommandTarget) return;
    std::int32_t entity = host::EventEntity(eventRecord);
    // A negative entity number is played as entity 0.
    if (entity < 0) entity = 0;
    host::Origin origin = host::EventOrigin(eventRecord);
    auto index = static_cast<SoundIndex>(host::EventIParam1(eventRecord));
    g_CommandTarget->PlaySoundByIndex(index, origin.x, origin.y, origin.z, entity, false);
}

}  // namespace hx::client
