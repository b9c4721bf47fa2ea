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
// Any program, found on PATH when args[0] has no slash; in directory cwd
// when one is given.
HxhostResult RunProgram(const std::vector<std::string>& args, const std::string& cwd = "");
std::string HxhostPath();

// A program running while the test goes on (to be signalled, for example).
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& args);
    ~RunningProgram();
    void Signal(int signal);
    HxhostResult Wait();
    // What it has printed on stderr so far.
    std::string ErrSoFar() const;

private:
    int m_pid = -1;
    std::string m_base;
};

void WriteFile(const std::string& path, const std::string& text);
// A small game: the looping sound "test.tone" (a 440 Hz clip, no distance
// attenuation) and the music "theme" (a 3-second 220 Hz FLAC).
void WriteToneGame(const std::string& game);
// Runs sox with the arguments (no shell); fails the test when sox fails.
void Sox(const std::vector<std::string>& args);

}  // namespace hxtest
