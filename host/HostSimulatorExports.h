// What the host simulator exports from the program that holds it, for the
// stand-in file system module to find at run time.
#pragma once

// extern "C" const char* HostSimulator_GameDirectory(): the game directory
// set on the simulator ("" when none is).
inline constexpr const char* kHostSimulatorGameDirectoryExport = "HostSimulator_GameDirectory";
