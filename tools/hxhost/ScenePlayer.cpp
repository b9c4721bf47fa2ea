/*
 * Plays a scene by splitting each step's effect in two: what happens once, when the step falls
 * due, and what goes on over later frames. Frame hands each due step to Apply, which calls the
 * library, the overlay or the host, then RunOngoing advances moves and redraws marks among the
 * steps already started. Positions live here and are copied to the host by Place, so later steps
 * can read them back. Frame must be called with rising times, since steps are taken strictly in
 * list order and never revisited.
 */
#include "ScenePlayer.h"

#include <algorithm>

#include "sound/client/ClientLimits.h"

namespace hxhost {
namespace {

Vector3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

// Clamping t makes a move land exactly on its target when a frame falls past its end, and stay at
// its start when t is a hair below 0.
Vec3 Lerp(const Vec3& a, const Vec3& b, double t) {
    auto f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// Position and lifetime come in apart from the shape, because a mark passes its entity's current
// place and a lifetime of 0 instead of the shape's own.
void AddShape(IDebugOverlay& o, const BoxShape& s, Vec3 at, float lifetime) {
    const auto& c = s.style.rgba;
    o.AddBox(V(at), V(s.mins), V(s.maxs), V(s.angles), c[0], c[1], c[2], c[3], lifetime, s.style.wireframe);
}
void AddShape(IDebugOverlay& o, const SphereShape& s, Vec3 at, float lifetime) {
    const auto& c = s.style.rgba;
    o.AddSphere(V(at), s.radius, s.slices, s.stacks, c[0], c[1], c[2], c[3], lifetime, s.style.wireframe);
}

}  // namespace

// Visitor for one step; std::visit needs an overload for each alternative of StepAction, so a new
// kind of step will not compile until it has one here.
struct ScenePlayer::Apply {
    ScenePlayer& p;
    const Step& step;

    void operator()(const PlayStep& s) const {
        ++p.m_playRequests;
        // An explicit origin wins, then the entity's position; with neither (entity 0) the sound
        // plays at the listener.
        const Vec3 at = s.origin ? *s.origin : (s.entity ? p.PositionOf(s.entity) : p.m_listener);
        ISoundSystem& side = s.client ? p.m_client : p.m_server;
        // An unregistered name is reported but still sent to the library; it just never enters
        // m_playsRun.
        const bool registered = p.CheckRegistered(step, side, s.sound);
        if (s.localVariant) {
            p.m_client.UseLocalVariant();
            p.m_localVariantFrom = step.where;
        } else if (registered && !p.m_localVariantFrom.empty()) {
            // Example: step 2 asks for "local" on a server play, so step 3, a plain registered
            // play, gets this warning naming step 2. A client play that asks for "local" itself
            // clears the note at its end.
            p.AddWarning(step.where + ": prefers the local variant: the \"local\" of " + p.m_localVariantFrom +
                         " holds until the client's next PlaySound of a registered name");
        }
        // Counted before the play and compared after Pump, so a refusal printed during delivery is
        // still charged to this step and not to an earlier one.
        const std::size_t printsBefore = p.m_host.AltPrints().size();
        if (s.overrides)
            p.m_client.PlaySoundWithOverrides(s.sound.c_str(), at.x, at.y, at.z, s.volume, s.pitch, s.entity);
        else
            side.PlaySound(s.sound.c_str(), at.x, at.y, at.z, s.entity, false);
        // The server's play reaches the client when the host delivers it.
        p.m_host.Pump();
        // The stored pointer refers into the scene's own step list, so the scene must outlive the
        // player and its steps must not be added to or removed.
        if (registered && p.CheckPlayed(step, s, printsBefore)) p.m_playsRun.push_back(&step);
        // Only the client's own PlaySound ends the preference.
        if (registered && s.client && !s.overrides) p.m_localVariantFrom.clear();
    }
    void operator()(const StopStep& s) const {
        ++p.m_stopRequests;
        ISoundSystem& side = s.client ? p.m_client : p.m_server;
        p.CheckRegistered(step, side, s.sound);
        side.StopSound(s.sound.c_str(), s.entity);
    }
    void operator()(const EntityStep& s) const {
        p.Place(s.entity, s.origin);
        if (s.team) {
            // Kept here as well as in the host, because CheckPlayed compares teams through
            // m_teams.
            p.m_teams[s.entity] = *s.team;
            p.m_host.SetEntityCompareValue(s.entity, *s.team);
        }
    }
    void operator()(const ListenerStep& s) const {
        if (s.origin) p.Place(kLocalPlayer, *s.origin);
        // The direction is only stored; the client learns it from Update at the end of the same
        // frame.
        if (s.forward) p.m_forward = *s.forward;
    }
    void operator()(const MusicStep& s) const {
        const Vec3 l = p.m_listener;
        if (s.atListener)
            p.m_server.PlayMusicTo(l.x, l.y, l.z, s.name.c_str(), s.loop);
        else
            p.m_server.PlayMusic(s.name.c_str(), s.loop);
        p.m_musicStarted.push_back(&step);
    }
    void operator()(const StopMusicStep&) const { p.m_server.StopMusic(); }
    void operator()(const SetStep& s) const { p.m_host.SetConVar(s.name, s.value); }
    void operator()(const BoxShape& s) const { AddShape(p.m_overlay, s, s.origin, Lifetime(s.style)); }
    void operator()(const SphereShape& s) const { AddShape(p.m_overlay, s, s.origin, Lifetime(s.style)); }
    void operator()(const LineShape& s) const {
        const auto& c = s.style.rgba;
        p.m_overlay.AddLine(V(s.origin), V(s.to), c[0], c[1], c[2], c[3], Lifetime(s.style));
    }
    void operator()(const ArrowShape& s) const {
        const auto& c = s.style.rgba;
        p.m_overlay.AddArrow(V(s.origin), V(s.to), s.width, V(s.normal), c[0], c[1], c[2], c[3], Lifetime(s.style));
    }
    void operator()(const TriangleShape& s) const {
        const auto& c = s.style.rgba;
        p.m_overlay.AddTriangle(V(s.origin), V(s.to), V(s.third), c[0], c[1], c[2], c[3], Lifetime(s.style));
    }
    // Moves and marks run over time: RunOngoing.
    void operator()(const MoveStep&) const {}
    void operator()(const MarkStep&) const {}

    static float Lifetime(const ShapeStyle& style) { return static_cast<float>(style.lifetime); }
};

// The scene must be fully loaded by now: m_moves gets one slot per step, whatever its kind, so
// that a step and its move state share an index.
ScenePlayer::ScenePlayer(const Scene& scene, ISoundSystem& server, ISoundSystem& client, IDebugOverlay& overlay,
                         hxsim::HostSimulator& host)
    : m_scene(scene),
      m_server(server),
      m_client(client),
      m_overlay(overlay),
      m_host(host),
      m_listener(scene.listenerOrigin),
      m_forward(scene.listenerForward),
      m_moves(scene.steps.size()) {
    m_host.SetEntity(kLocalPlayer, m_listener.x, m_listener.y, m_listener.z);
}

Vec3 ScenePlayer::PositionOf(int entity) const {
    if (entity == kLocalPlayer) return m_listener;
    for (const auto& [index, where] : m_entities)
        if (index == entity) return where;
    // An entity that was never placed counts as standing at the world origin.
    return {};
}

// The local player is kept only in m_listener, never in m_entities, so PositionOf has a single
// answer for it.
void ScenePlayer::Place(int entity, Vec3 p) {
    if (entity == kLocalPlayer) {
        m_listener = p;
    } else {
        auto it = std::find_if(m_entities.begin(), m_entities.end(), [&](const auto& e) { return e.first == entity; });
        if (it == m_entities.end())
            m_entities.emplace_back(entity, p);
        else
            it->second = p;
    }
    m_host.SetEntityOrigin(entity, p.x, p.y, p.z);
}

bool ScenePlayer::CheckRegistered(const Step& step, ISoundSystem& side, const std::string& sound) {
    if (side.GetSoundIndex(sound.c_str()) != SOUND_INDEX_INVALID) return true;
    AddProblem(step.where + ": the sound \"" + sound + "\" is not registered");
    return false;
}

void ScenePlayer::AddWarning(const std::string& warning) {
    if (std::find(m_warnings.begin(), m_warnings.end(), warning) == m_warnings.end()) m_warnings.push_back(warning);
}

void ScenePlayer::AddProblem(const std::string& problem) {
    if (std::find(m_problems.begin(), m_problems.end(), problem) == m_problems.end()) m_problems.push_back(problem);
}

int ScenePlayer::TeamOf(int entity) const {
    auto it = m_teams.find(entity);
    return it == m_teams.end() ? 0 : it->second;
}

// Prints from index altPrintsBefore on belong to this play; rfind at position 0 tests for the
// prefix alone. A muted sound is reported as a problem yet still returns true, as it did get a
// voice. With the local player on team 2 and an entity given no team, the comparison is 0 against
// 2, so the entity is reported as muted.
bool ScenePlayer::CheckPlayed(const Step& step, const PlayStep& play, std::size_t altPrintsBefore) {
    const auto& prints = m_host.AltPrints();
    for (std::size_t i = altPrintsBefore; i < prints.size(); ++i)
        if (prints[i].rfind(kVoicesBusyPrint, 0) == 0) {
            AddProblem(step.where + ": the sound \"" + play.sound + "\" was refused: all " +
                       std::to_string(hx::kVoiceCount) + " voices were busy");
            return false;
        }
    // The library keeps an entity's voice silent while the integer of the
    // entity's record differs from the local player's.
    if (play.entity > 0 && play.entity != kLocalPlayer && TeamOf(play.entity) != TeamOf(kLocalPlayer))
        AddProblem(step.where + ": the sound \"" + play.sound + "\" on entity " + std::to_string(play.entity) +
                   " is muted: its team " + std::to_string(TeamOf(play.entity)) + " is not the local player's (" +
                   std::to_string(TeamOf(kLocalPlayer)) + ")");
    return true;
}

void ScenePlayer::RunOngoing(double t) {
    // Steps before m_nextStep have started, including those run in this very frame. Where two
    // moves drive one entity, the later in the list has the last word.
    for (std::size_t i = 0; i < m_nextStep; ++i) {
        const Step& step = m_scene.steps[i];
        if (const auto* move = std::get_if<MoveStep>(&step.action); move && !m_moves[i].done) {
            const int who = move->listener ? kLocalPlayer : move->entity;
            if (!m_moves[i].begun) {
                m_moves[i].begun = true;
                // The start point is taken when the move first runs, after all steps due in that
                // frame, so an entity step at the same time sets where it begins.
                m_moves[i].from = PositionOf(who);
            }
            // A move at 2 s over 4 s is a quarter done at t = 3: (3 - 2) / 4 = 0.25. With no
            // duration it finishes at once, without dividing by zero.
            const double u = move->over > 0 ? (t - step.at) / move->over : 1.0;
            Place(who, Lerp(m_moves[i].from, move->to, u));
            // A finished move no longer calls Place, which leaves later steps free to put the
            // entity elsewhere.
            m_moves[i].done = u >= 1.0;
        } else if (const auto* mark = std::get_if<MarkStep>(&step.action);
                   mark && t <= step.at + mark->Style().lifetime) {
            const Vec3 at = mark->listener ? m_listener : PositionOf(mark->entity);
            // Drawn once at the next Draw: re-added each frame where the entity now is.
            std::visit([&](const auto& shape) { AddShape(m_overlay, shape, at, 0.0f); }, mark->shape);
        }
    }
}

// The order matters: the host's time is set before any step runs, moves settle positions before
// the client hears them, and Pump delivers pending server messages before Update.
void ScenePlayer::Frame(double t) {
    m_host.SetTime(static_cast<float>(t));
    m_musicStarted.clear();
    m_playsRun.clear();
    // The small tolerance lets a step at 0.1 + 0.2, stored slightly above 0.3, run in the frame at
    // 0.3. A long frame runs several steps, each once.
    for (; m_nextStep < m_scene.steps.size() && m_scene.steps[m_nextStep].at <= t + 1e-9; ++m_nextStep) {
        const Step& step = m_scene.steps[m_nextStep];
        // Comparing with the last entry is enough to keep times distinct, since steps are sorted
        // and equal times are neighbours.
        if (m_stepTimes.empty() || m_stepTimes.back() != step.at) m_stepTimes.push_back(step.at);
        std::visit(Apply{*this, step}, step.action);
    }
    RunOngoing(t);
    m_host.Pump();
    m_client.Update(m_listener.x, m_listener.y, m_listener.z, m_forward.x, m_forward.y, m_forward.z, 0, 0, 0,
                    kLocalPlayer);
}

}  // namespace hxhost
