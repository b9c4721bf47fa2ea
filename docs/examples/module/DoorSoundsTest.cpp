// The game's door sounds tested without the engine: the simulated host hands
// the module its tables, the server plays the door, the host delivers it to
// the client, and what crossed the host is checked at each step.
//   door_sounds_test SCRATCH_DIR    (writes a small game directory there)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DoorSounds.h"
#include "SimulatedHost.h"

namespace host = hxsim::host;

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    ++g_failures;
    std::printf("FAIL: %s\n", what.c_str());
}

void WriteLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A quarter second of a 440 Hz tone: 16-bit mono PCM at 8000 Hz.
void WriteTone(const std::string& path) {
    const int rate = 8000, frames = rate / 4;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    WriteLittleEndian(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    WriteLittleEndian(out, 16, 4);
    WriteLittleEndian(out, 1, 2);  // PCM
    WriteLittleEndian(out, 1, 2);  // mono
    WriteLittleEndian(out, rate, 4);
    WriteLittleEndian(out, rate * 2, 4);
    WriteLittleEndian(out, 2, 2);
    WriteLittleEndian(out, 16, 2);
    out.write("data", 4);
    WriteLittleEndian(out, frames * 2, 4);
    for (int i = 0; i < frames; ++i)
        WriteLittleEndian(out, static_cast<std::uint16_t>(std::lround(8000 * std::sin(i * 0.3456))), 2);
}

bool MakeGame(const std::string& game) {
    std::error_code error;
    std::filesystem::create_directories(game + "/scripts", error);
    std::filesystem::create_directories(game + "/sound", error);
    std::ofstream script(game + "/scripts/sounds.txt");
    script << "\"sounds\"\n{\n"
              "    \"attenuations\" { \"ATTN_NORM\" \"0.8\" }\n"
              "    \"SoundDefs\"\n    {\n"
              "        \"door.creak\" { \"attn\" \"ATTN_NORM\" \"clip\" \"door.wav\" }\n"
              "        \"door.open\"  { \"attn\" \"ATTN_NORM\" \"clip\" \"door.wav\" \"playlooped\" \"1\" }\n"
              "    }\n}\n";
    if (!script) return false;
    WriteTone(game + "/sound/door.wav");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: door_sounds_test SCRATCH_DIR\n");
        return 2;
    }
    const std::string game = argv[1];
    if (!MakeGame(game)) {
        std::fprintf(stderr, "cannot write the game into %s\n", argv[1]);
        return 2;
    }

    // The engine: its game directory and file system module, the door as entity 2.
    host::SetGameDirectory(game);
    if (!host::LoadFileSystemModule(HX_FILESYSTEM_MODULE)) {
        std::fprintf(stderr, "the file system module %s does not load\n", HX_FILESYSTEM_MODULE);
        return 1;
    }
    host::SetEntity(2, 100, 0, 0);

    DoorSounds sounds;
    std::string error =
        sounds.Start(HX_SHARED_LIBRARY, {host::ConsoleTable(), host::ServerTable(), host::ClientTable()});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), host::AllPrints().c_str());
        return 1;
    }
    Check(host::Printed("\n\nConsole Interface Connected\n"), "the console was connected");
    Check(host::RegisteredMessageId("StopSS") >= 0, "the server registered its stop message");
    Check(sounds.Server()->GetSoundIndex("door.open") == 1 && sounds.Client()->GetSoundIndex("door.open") == 1,
          "both sides number door.open 1");

    // Server: one engine event, with the sound's number and the door as invoker.
    sounds.DoorOpened(2, 100, 0, 0);
    const std::vector<hxsim::EventPlayback>& events = host::Playbacks();
    Check(events.size() == 1, "the server played back one event");
    if (events.size() == 1) {
        const hxsim::EventPlayback& e = events[0];
        Check(e.eventIndex == host::PrecachedEventIndex("scripts/sounds.txt"), "the sound event");
        Check(e.flags == 3 && e.invokerEntity == 2, "owned by entity 2");
        Check(e.iparam1 == 1, "the event carries SoundIndex 1");
        Check(e.origin[0] == 100 && e.origin[1] == 0 && e.origin[2] == 0, "at the door");
    }

    // Client: the host delivers the event and a voice starts; it loops, as
    // the door owns it. 239 more doors take the other voices; the next is refused.
    Check(host::Pump() == 1, "the host delivered the event");
    for (int door = 3; door < 3 + 239; ++door) {
        host::SetEntity(door, 100, 0, 0);
        sounds.DoorOpened(door, 100, 0, 0);
    }
    host::Pump();
    Check(host::AltPrints().empty(), "240 doors play");
    sounds.DoorOpened(2, 100, 0, 0);
    host::Pump();
    Check(host::AltPrints().size() == 1 &&
              host::AltPrints()[0] == "too many sounds playing, cannot play door.wav\n",
          "the 241st door is refused: every voice is busy");

    // A stop goes out as a user message and frees the door's voice on the client.
    sounds.DoorStopped(2);
    const hxsim::SentMessage& stop = host::SentMessages().back();
    Check(stop.name == "StopSS" && stop.body == std::vector<std::uint8_t>({1, 0, 0, 0, 2}),
          "StopSS carries index 1 and entity 2");
    host::Pump();
    sounds.DoorOpened(2, 100, 0, 0);
    host::Pump();
    Check(host::AltPrints().size() == 1, "after the stop the door plays again");

    sounds.Server()->PlaySound("door.slam", 0, 0, 0, 0, false);
    Check(host::Printed("door.slam has not been registered in sounds.txt\n"), "an unknown name is said");

    if (g_failures) {
        std::printf("%d check(s) failed; the library printed:\n%s", g_failures, host::AllPrints().c_str());
        return 1;
    }
    std::printf("door sounds: every check held\n");
    return 0;
}
