#include "sound/server/SoundSystem.h"

#include "hostlink/HostConsole.h"
#include "hostlink/HostFileSystem.h"
#include "hostlink/HostTables.h"
#include "keyvalues/KeyValues.h"
#include "sound/core/MessageText.h"
#include "sound/core/SoundScripts.h"

namespace hx {
namespace {

constexpr const char* kNotRegistered = "%s has not been registered in sounds.txt\n";
constexpr const char* kMusicNameTooLong =
    "refusing music %.64s: a music name travels to the clients with fewer than %d characters and no byte 255\n";

// Texts handed on to the host are never null.
const char* Text(const char* text) { return text ? text : ""; }
const char* Shown(const char* name) { return name ? name : "(null)"; }

// Server engine entries; null until the server table is connected, and then
// a command is dropped rather than called through a null address.
template <host::ServerEntry E>
host::EntryType<E> Server() {
    return host::Entry<E>();
}

}  // namespace

void CSoundSystem::Init() { fs::LoadFileSystem(); }

void CSoundSystem::Shutdown() {}

void CSoundSystem::PrecacheSoundEvent() {
    auto precache = Server<host::kPrecacheEngineEvent>();
    if (!precache) return;
    m_soundEventIndex = static_cast<std::uint16_t>(precache(kSoundEventType, kSoundEventName));
}

void CSoundSystem::AddScript(const char* path) { m_addedScripts.Add(path); }

// Nothing sets m_scriptsLoaded: an unforced load reads every script again over
// the table, so a game module can add a script and load again to read it.
void CSoundSystem::LoadScripts(bool reload) {
    if (reload) {
        m_soundIndexByName.Clear();
        m_scriptsLoaded = false;
    }
    if (m_scriptsLoaded) return;
    ScriptWalkOptions options;
    options.namesOnly = true;  // the server keeps names and numbers only
    WalkSoundScripts(m_addedScripts, options,
                     [this](SoundIndex index, KeyValues* definition, KeyValues*) {
                         AssignIndex(definition->KeyName(), static_cast<std::int32_t>(index));
                     });
}

void CSoundSystem::AssignIndex(const char* name, std::int32_t index) {
    m_soundIndexByName.Assign(name ? name : "", index);
}

SoundIndex CSoundSystem::GetSoundIndex(const char* name) {
    if (!name) return SOUND_INDEX_INVALID;
    const std::int32_t* index = m_soundIndexByName.Find(name);
    return index ? static_cast<SoundIndex>(*index) : SOUND_INDEX_INVALID;
}

void CSoundSystem::PlaySoundWithOverrides(const char*, float, float, float, float, int, int) {}

void CSoundSystem::PlaySound(const char* name, float x, float y, float z, int entity, bool flag) {
    SoundIndex index = Slots()->GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, Shown(name));
        return;
    }
    Slots()->PlaySoundByIndex(index, x, y, z, entity, flag);
}

void CSoundSystem::StopSound(const char* name, int entity) {
    SoundIndex index = Slots()->GetSoundIndex(name);
    if (index == SOUND_INDEX_INVALID) {
        ConsolePrint(kNotRegistered, Shown(name));
        return;
    }
    if (entity == 0) {
        ConsolePrint("Cannot stop un-owned sounds (index = %i)\n", entity);
        return;
    }
    SendStop(index, entity);
}

void CSoundSystem::PlayMusicTo(float x, float y, float z, const char* music, bool loop) {
    const float origin[3] = {x, y, z};
    SendPlayMusic(kDestinationAtOrigin, origin, music, loop);
}

void CSoundSystem::PlayMusic(const char* music, bool loop) {
    SendPlayMusic(kDestinationAll, nullptr, music, loop);
}

void CSoundSystem::StopMusic() {
    auto begin = Server<host::kBeginUserMessage>();
    auto end = Server<host::kEndUserMessage>();
    if (!begin || !end) return;
    begin(kDestinationAll, m_stopMusId, nullptr, nullptr);
    end();
}

void CSoundSystem::HUD_Init() {}

void CSoundSystem::Update(float, float, float, float, float, float, float, float, float, int) {}

void CSoundSystem::RegisterMessages() {
    auto registerMessage = Server<host::kRegisterUserMessage>();
    if (!registerMessage) return;
    m_playSSId = registerMessage("PlaySS", kVariableBodySize);
    m_stopSSId = registerMessage("StopSS", kVariableBodySize);
    m_playMusId = registerMessage("PlayMus", kVariableBodySize);
    m_stopMusId = registerMessage("StopMus", kVariableBodySize);
}

void CSoundSystem::UseLocalVariant() {}

// The index is sent as given, 65535 included: the client finds nothing for it.
void CSoundSystem::PlaySoundByIndex(SoundIndex index, float x, float y, float z, int entity,
                                    bool flag) {
    auto playback = Server<host::kPlaybackEngineEvent>();
    if (!playback) return;
    int flags = flag && entity != 0 ? kEventFlagsOwnedFlag : kEventFlags;
    void* invoker = nullptr;
    if (entity != 0) {
        if (auto handleOf = Server<host::kEntityHandleOfIndex>())
            invoker = handleOf(entity);
    }
    const float origin[3] = {x, y, z};
    const float angles[3] = {0.0f, 0.0f, 0.0f};
    playback(flags, invoker, m_soundEventIndex, 0.0f, origin, angles, 0.0f, 0.0f,
             static_cast<int>(index), 0, 0, 0);
}

void CSoundSystem::StopSoundByIndex(SoundIndex index, int entity) { SendStop(index, entity); }

// "StopSS": the index in four bytes, the entity in one.
void CSoundSystem::SendStop(SoundIndex index, int entity) {
    auto begin = Server<host::kBeginUserMessage>();
    auto writeInt = Server<host::kWriteMessageInt32>();
    auto writeByte = Server<host::kWriteMessageByte>();
    auto end = Server<host::kEndUserMessage>();
    if (!begin || !writeInt || !writeByte || !end) return;
    begin(kDestinationStop, m_stopSSId, nullptr, nullptr);
    writeInt(static_cast<int>(index));
    writeByte(entity);
    end();
}

// "PlayMus": the name, zero-terminated, then the loop byte.
void CSoundSystem::SendPlayMusic(int destination, const float* origin, const char* music,
                                 bool loop) {
    auto begin = Server<host::kBeginUserMessage>();
    auto writeString = Server<host::kWriteMessageString>();
    auto writeByte = Server<host::kWriteMessageByte>();
    auto end = Server<host::kEndUserMessage>();
    if (!begin || !writeString || !writeByte || !end) return;
    // A client would cut such a name short and read the rest as the loop byte.
    if (!TravelsWhole(Text(music))) {
        ConsolePrint(kMusicNameTooLong, music, kMessageTextSize);
        return;
    }
    begin(destination, m_playMusId, origin, nullptr);
    writeString(Text(music));
    writeByte(loop ? 1 : 0);
    end();
}

}  // namespace hx
