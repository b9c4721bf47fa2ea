// Runs a scene's timeline against the library, one frame at a time: the
// steps due, the moves and marks under way, the host's delivery of what the
// server sent, and the client's per-frame Update.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "HostSimulator.h"
#include "IDebugOverlay.h"
#include "ISoundSystem.h"
#include "Scene.h"

namespace hxhost {

class ScenePlayer {
public:
    static constexpr int kLocalPlayer = 1;  // the host simulator's local player entity
    // How the library's console says a play found every voice busy.
    static constexpr const char* kVoicesBusyPrint = "too many sounds playing, cannot play ";

    ScenePlayer(const Scene& scene, ISoundSystem& server, ISoundSystem& client, IDebugOverlay& overlay,
                hxsim::HostSimulator& host);

    // Everything of the frame at scene time t, up to and including Update.
    void Frame(double t);

    Vec3 Listener() const { return m_listener; }
    Vec3 Forward() const { return m_forward; }
    int PlayRequests() const { return m_playRequests; }
    int StopRequests() const { return m_stopRequests; }
    // The distinct times at which steps ran, in order.
    const std::vector<double>& StepTimes() const { return m_stepTimes; }
    // The music steps run in the last frame, by the step.
    const std::vector<const Step*>& MusicStarted() const { return m_musicStarted; }
    // The play steps of the last frame that the library should have started
    // (registered and not refused).
    const std::vector<const Step*>& PlaysRun() const { return m_playsRun; }
    // A problem of the run found outside the player (one a line, listed once).
    void AddProblem(const std::string& problem);
    // What the library does otherwise than a reader of the scene may think.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    // What went wrong while playing (a sound that is not registered), one a line.
    const std::vector<std::string>& Problems() const { return m_problems; }

    struct Apply;  // runs one step's action

private:
    struct MoveState {
        bool begun = false, done = false;
        Vec3 from;
    };

    Vec3 PositionOf(int entity) const;
    void Place(int entity, Vec3 p);
    void RunOngoing(double t);
    bool CheckRegistered(const Step& step, ISoundSystem& side, const std::string& sound);
    // False when the library refused the play for want of a voice.
    bool CheckPlayed(const Step& step, const PlayStep& play, std::size_t altPrintsBefore);
    int TeamOf(int entity) const;
    void AddWarning(const std::string& warning);

    const Scene& m_scene;
    ISoundSystem& m_server;
    ISoundSystem& m_client;
    IDebugOverlay& m_overlay;
    hxsim::HostSimulator& m_host;
    Vec3 m_listener, m_forward;
    std::vector<std::pair<int, Vec3>> m_entities;
    std::vector<MoveState> m_moves;
    std::size_t m_nextStep = 0;
    int m_playRequests = 0, m_stopRequests = 0;
    std::vector<double> m_stepTimes;
    std::vector<const Step*> m_musicStarted;
    std::vector<const Step*> m_playsRun;
    std::vector<std::string> m_warnings;
    std::string m_localVariantFrom;  // the step whose "local" still holds; empty when none does
    std::map<int, int> m_teams;  // the integers set by the scene; 0 for the others
    std::vector<std::string> m_problems;
};

}  // namespace hxhost
