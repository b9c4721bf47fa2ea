// A scene: a timeline of steps that hxhost plays against the library, read
// from key-values text. Steps run in file order; each runs at its "at" time,
// or where the previous step left the timeline cursor ("wait" moves it on).
// Each kind of step is a type of its own, so the player is chosen by type.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hxhost {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// How an overlay shape looks and how long it stays.
struct ShapeStyle {
    std::array<unsigned int, 4> rgba{255, 255, 255, 255};
    double lifetime = 1.0;  // seconds ("for")
    bool wireframe = false;
};

struct BoxShape {
    Vec3 origin, mins{-8, -8, -8}, maxs{8, 8, 8}, angles;
    ShapeStyle style;
};
struct SphereShape {
    Vec3 origin;
    float radius = 16;
    int slices = 12, stacks = 8;
    ShapeStyle style;
};
struct LineShape {
    Vec3 origin, to;
    ShapeStyle style;
};
struct ArrowShape {
    Vec3 origin, to;
    float width = 8;
    Vec3 normal{0, 0, 1};
    ShapeStyle style;
};
struct TriangleShape {
    Vec3 origin, to, third;
    ShapeStyle style;
};

// A sound by name, at a point or on an entity.
struct PlayStep {
    std::string sound;
    std::optional<Vec3> origin;
    int entity = 0;
    bool client = false;        // call the client directly instead of the server
    bool localVariant = false;  // ask for the local variant first
    bool overrides = false;     // volume and pitch given (client only)
    float volume = 1.0f;
    int pitch = 1;
};
// A sound of an entity.
struct StopStep {
    std::string sound;
    int entity = 0;
    bool client = false;
};
// Places (creates) an entity.
struct EntityStep {
    int entity = 0;
    Vec3 origin;
    std::optional<int> team;  // the record's integer that mutes attached voices unless it is the local player's
};
// Moves an entity or the listener over time.
struct MoveStep {
    int entity = 0;
    bool listener = false;
    Vec3 to;
    double over = 0;
};
// Places or turns the listener at once.
struct ListenerStep {
    std::optional<Vec3> origin;
    std::optional<Vec3> forward;
};
struct MusicStep {
    std::string name;
    bool loop = false;
    bool atListener = false;  // PlayMusicTo with the listener's position
};
struct StopMusicStep {};
// "volume" or "suitvolume".
struct SetStep {
    std::string name;
    float value = 1;
};
// An overlay shape that follows an entity (or the listener), redrawn every frame.
struct MarkStep {
    int entity = 0;
    bool listener = false;
    std::variant<SphereShape, BoxShape> shape;
    const ShapeStyle& Style() const {
        return std::visit([](const auto& s) -> const ShapeStyle& { return s.style; }, shape);
    }
};

using StepAction = std::variant<PlayStep, StopStep, EntityStep, MoveStep, ListenerStep, MusicStep, StopMusicStep,
                                SetStep, BoxShape, SphereShape, LineShape, ArrowShape, TriangleShape, MarkStep>;

struct Step {
    double at = 0;       // scene time in seconds
    std::string where;   // "timeline/play (step 3)", for messages about it
    StepAction action;
};

// The time a step's effect lasts beyond its start (moves, shapes, marks).
double StepLength(const Step& step);

enum class CameraView { Top, Perspective };
const char* CameraViewName(CameraView view);

struct Camera {
    CameraView view = CameraView::Top;  // orthographic from above, or over the shoulder
    Vec3 centre;                         // top: the point in the middle of the picture
    bool followListener = true;
    float size = 1024;   // top: game units across the picture's height
    float height = 256;  // perspective: eye height above the listener
    float back = 512;    // perspective: eye distance behind the listener
    float fov = 70;      // perspective: vertical field of view, degrees
};

struct Scene {
    std::string path;
    std::string title;
    double duration = 0;     // seconds; filled in from the steps when not given
    double pictureAt = -1;   // the frame kept as the picture; -1 for the last
    Vec3 listenerOrigin;
    Vec3 listenerForward{0, 1, 0};
    int width = 800, height = 600;
    Camera camera;
    std::vector<std::string> scripts;  // added scripts, given to both sides
    std::vector<Step> steps;           // in order of their times
    std::vector<std::string> warnings;     // what the library will read otherwise than written
    std::vector<std::string> runProblems;  // what the scene asks for and will not happen
};

// Reads a scene file with the key-values parser. Empty on success; otherwise
// every error found, one a line (the scene cannot be played).
std::string LoadScene(const std::string& path, Scene& scene);

}  // namespace hxhost
