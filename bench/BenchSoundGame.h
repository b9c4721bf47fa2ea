// The game directory, host connection and both sound systems that the script
// load benchmarks drive, set up as the module sets itself up.
#pragma once

#include <memory>
#include <string>

#include "FreshStringTable.h"
#include "HostSimulator.h"
#include "audio/Device.h"
#include "hostlink/CHXShared.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/SoundBufferCache.h"
#include "sound/server/SoundSystem.h"

namespace hxbench {

struct BenchSoundGame {
    std::string gameDir;
    std::unique_ptr<hx::CSoundSystem> server;
    std::unique_ptr<hx::CSoundSystemClient> client;
    // The audio library closes its device when its last object goes and
    // starts from scratch when the next one comes; a running game always has
    // its voices, so the device stays open here too.
    std::unique_ptr<hx::audio::DeviceHold> keepDeviceOpen;
    bool freshStringTable = false;  // start each benchmark from an empty string table

    // The module objects the sound systems need; other benchmarks in this
    // program may have torn them down or pointed the host elsewhere.
    void Prepare() {
        auto& host = hxsim::HostSimulator::Get();
        static hx::KeyValuesRuntime keyValues;
        if (freshStringTable) FreshStringTable();
        if (!hx::g_SoundBufferCache.Live()) hx::g_SoundBufferCache.Construct();
        host.SetGameDirectory(gameDir);
        hx::CHXShared shared;
        shared.ConnectConsole(host.ConsoleTable());
        shared.ConnectServerEngine(host.ServerTable());
        shared.ConnectClientEngine(host.ClientTable());
        host.ClearPrints();
    }

    // Once the game directory is written: the host's file system, then both sides.
    bool Start(const char* fileSystemModulePath) {
        if (!hxsim::HostSimulator::Get().LoadFileSystemModule(fileSystemModulePath)) return false;
        Prepare();
        if (!hx::fs::LoadFileSystem()) return false;
        keepDeviceOpen = std::make_unique<hx::audio::DeviceHold>();
        server = std::make_unique<hx::CSoundSystem>();
        client = std::make_unique<hx::CSoundSystemClient>();
        return true;
    }
};

}  // namespace hxbench
