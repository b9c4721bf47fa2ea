// Runs the built hxhost as a separate process and collects what it printed,
// and makes the small game directories the tool's tests play and check.
#pragma once

#include <string>
#include <vector>

namespace hxtest {

struct HxhostResult {
    int exitCode = -1;
    std::string out, err;
};

HxhostResult RunHxhost(const std::vector<std::string>& args);
// Any program, found on PATH when args[0] has no slash.
HxhostResult RunProgram(const std::vector<std::string>& args);

void WriteFile(const std::string& path, const std::string& text);
// Runs sox with the arguments (no shell); fails the test when sox fails.
void Sox(const std::vector<std::string>& args);

}  // namespace hxtest
