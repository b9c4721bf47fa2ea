// A scene: a timeline of steps that hxhost plays against the library, read
// from key-values text. Steps run in file order; each runs at its "at" time,
// or where the previous step left the timeline cursor ("wait" moves it on).
#pragma once

#include <string>
#include <vector>

namespace hxhost {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

enum class StepKind {
    Play,        // a sound by name, at a point or on an entity
    Stop,        // a sound of an entity
    Entity,      // place (create) an entity
    Move,        // move an entity or the listener over time
    Listener,    // place or turn the listener at once
    Music,       // start music
    StopMusic,   // fade all music out
    ConVar,      // "volume" or "suitvolume"
    Shape,       // an overlay shape
    Mark,        // an overlay shape that follows an entity, redrawn every frame
    Wait,        // moves the cursor on
};

const char* StepKindName(StepKind kind);

struct Step {
    StepKind kind = StepKind::Wait;
    double at = 0;  // scene time in seconds
    std::string name;   // sound or music name, console variable, shape kind
    Vec3 origin;        // play position, entity position, shape origin/centre/start
    bool hasOrigin = false;
    int entity = 0;
    bool listener = false;     // Move/Mark: the listener instead of an entity
    bool client = false;       // Play/Stop: call the client directly instead of the server
    bool localVariant = false; // Play: ask for the local variant first
    bool overrides = false;    // Play: volume and pitch given
    float volume = 1.0f;
    int pitch = 1;
    bool loop = false;
    bool toListener = false;   // Music: PlayMusicTo with the listener position
    Vec3 to;                   // Move target, line/arrow end, Listener forward
    bool hasTo = false;
    double over = 0;           // Move duration, Shape/Mark lifetime
    float value = 0;           // ConVar value, sphere radius, arrow width
    // Shape details.
    Vec3 mins{-8, -8, -8}, maxs{8, 8, 8}, angles, third, normal{0, 0, 1};
    int slices = 12, stacks = 8;
    unsigned int rgba[4] = {255, 255, 255, 255};
    bool wireframe = false;
};

struct Camera {
    std::string view = "top";  // "top" (orthographic, from above) or "perspective"
    Vec3 centre;               // top: the point in the middle of the picture
    bool followListener = true;
    float size = 1024;         // top: game units across the picture's height
    float height = 256;        // perspective: eye height above the listener
    float back = 512;          // perspective: eye distance behind the listener
    float fov = 70;            // perspective: vertical field of view, degrees
};

struct Scene {
    std::string path;
    std::string title;
    double duration = 0;     // seconds; 0 until Finish fills it in
    double pictureAt = -1;   // the frame kept as the picture; -1 for the last
    Vec3 listenerOrigin;
    Vec3 listenerForward{0, 1, 0};
    int width = 800, height = 600;
    Camera camera;
    std::vector<std::string> scripts;  // added scripts, given to both sides
    std::vector<Step> steps;           // in order of their times
};

// Reads a scene file with the key-values parser. Empty on success; otherwise
// every problem found, one a line.
std::string LoadScene(const std::string& path, Scene& scene);

}  // namespace hxhost
