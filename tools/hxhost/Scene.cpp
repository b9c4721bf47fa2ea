/*
 * Reads a scene file into a Scene: settings, scripts and a timeline of steps sorted by time.
 * LoadScene parses the text into a key-values tree while SceneParseWatch notes the line of each
 * node, then walks the tree through a Reader, which checks values and gathers messages. Reading
 * goes on after an error with a fallback value, so one load can report many mistakes. Checks that
 * need the whole timeline, such as the scene's length and steps that come too late, run last,
 * after the steps are sorted. An empty returned string means success.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string_view>

#include "CoreRuntime.h"
#include "HostSimulator.h"
#include "SceneSteps.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseObserver.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"
#include "sound/client/ClientLimits.h"

namespace hxhost {

const char* CameraViewName(CameraView view) { return view == CameraView::Perspective ? "perspective" : "top"; }

namespace {

using hx::KeyValues;
using Keys = std::initializer_list<const char*>;

// A number as a message quotes it (the parser keeps numbers, not their text).
std::string Shown(double v) {
    // Six significant digits at most: 1.5 stays 1.5, and 0.1234567 is shown as 0.123457.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Reads typed values from a block and collects what is wrong with them. A bad value adds to errors
// and yields the fallback, so callers need not stop. The place named in messages is state: it must
// be set, by Place or directly, before a block is read, or its messages name the block read
// before.
struct Reader {
    std::string errors;
    std::vector<std::string> warnings;
    std::string where;      // "timeline/play (step 3, line 9)", "picture (line 4)", "scene"
    bool whereHasLine = false;
    std::function<int(const KeyValues*)> lineOf = [](const KeyValues*) { return 0; };

    // Messages say where: the step, or the block or key and its line.
    std::string Where(const KeyValues* node) const {
        // A place that already names a line gets no second one. Otherwise the line of the key
        // itself is added, if it is known.
        const int line = whereHasLine || !node ? 0 : lineOf(node);
        return line ? where + " (line " + std::to_string(line) + ")" : where;
    }
    void Place(const std::string& name, const KeyValues* node) {
        where = name;
        // Cleared before the lookup, so a block with no known line still lets its keys add theirs.
        whereHasLine = false;
        if (const int line = node ? lineOf(node) : 0) {
            where += " (line " + std::to_string(line) + ")";
            whereHasLine = true;
        }
    }
    void Error(const std::string& text, const KeyValues* node = nullptr) { errors += Where(node) + ": " + text + "\n"; }
    void Warn(const std::string& text, const KeyValues* node = nullptr) { warnings.push_back(Where(node) + ": " + text); }
    // A null key stands for the node itself, as in the short form of "wait", where the step holds
    // its value directly.
    KeyValues* Key(KeyValues* node, const char* key) { return key ? hx::LookupKey(node, key) : node; }

    bool Has(KeyValues* node, const char* key) { return hx::LookupKey(node, key) != nullptr; }
    std::string Text(KeyValues* node, const char* key, const char* fallback = "") {
        return hx::ReadString(node, key, fallback);
    }
    // An absent key gives the fallback without a message, while a present but bad one gives the
    // fallback and an error. The key may be null, and the message then quotes the node's own name.
    double Number(KeyValues* node, const char* key, double fallback) {
        if (!Has(node, key)) return fallback;
        std::string text = Text(node, key);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // The whole text must be used up: "12abc" stops at the a and is refused. "inf", "nan" and
        // an overflowing "1e999" get through strtod, so the finite test refuses them.
        if (text.empty() || *end != '\0' || !std::isfinite(v)) {
            Error(std::string("\"") + (key ? key : node->KeyName()) + "\" is not a number: \"" + text + "\"",
                  Key(node, key));
            return fallback;
        }
        return v;
    }
    // A number that fits an int (its fraction dropped); beyond that an error
    // and the fallback: converting it would be undefined.
    int Integer(KeyValues* node, const char* key, int fallback) {
        const double v = Number(node, key, fallback);
        // The limits lie one beyond the int range and are exclusive because the cast cuts towards
        // zero: 2147483647.5 still becomes 2147483647, while 2147483648 is refused. The key goes
        // into the message, so unlike in Number it must not be null.
        if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
        Error(std::string("\"") + key + "\" is out of range: \"" + Text(node, key) + "\"", Key(node, key));
        return fallback;
    }
    // A whole number: the library takes it as an int, so a fraction would be cut.
    int WholeNumber(KeyValues* node, const char* key, int fallback) {
        const double v = Number(node, key, fallback);
        // Only a number without a fraction equals its floor: 2.5 against 2 is refused, 3 passes.
        if (v != std::floor(v)) {
            Error(std::string("\"") + key + "\" is a whole number, not " + Shown(v), Key(node, key));
            return fallback;
        }
        return Integer(node, key, fallback);
    }
    // A number the scene's own use needs within bounds: beyond them an error.
    double Bounded(KeyValues* node, const char* key, double fallback, double low, double high, const char* range) {
        const double v = Number(node, key, fallback);
        // Both bounds are inclusive and apply only when the key is present, so a fallback may lie
        // outside them. The picture's "at" relies on this: its fallback of -1 is below the lower
        // bound of 0 and means not set.
        if (Has(node, key) && (v < low || v > high)) {
            Error(std::string("\"") + key + "\" must be " + range + ", not " + Shown(v), Key(node, key));
            return fallback;
        }
        return v;
    }
    bool Flag(KeyValues* node, const char* key, bool fallback) {
        if (!Has(node, key)) return fallback;
        // The words are compared exactly, so "Yes" or "TRUE" is an error.
        std::string t = Text(node, key);
        if (t == "1" || t == "yes" || t == "true") return true;
        if (t == "0" || t == "no" || t == "false") return false;
        Error(std::string("\"") + key + "\" is not 0 or 1: \"" + t + "\"", Key(node, key));
        return fallback;
    }
    // "x y z"
    std::optional<Vec3> Vector(KeyValues* node, const char* key) {
        if (!Has(node, key)) return std::nullopt;
        std::string t = Text(node, key);
        float x, y, z;
        char extra;
        // The last conversion skips blanks and catches whatever follows the third number. "1 2 3"
        // converts three items, "1 2" two and "1 2 3 4" four, so only the first is accepted.
        if (std::sscanf(t.c_str(), "%f %f %f %c", &x, &y, &z, &extra) != 3 || !std::isfinite(x) ||
            !std::isfinite(y) || !std::isfinite(z)) {
            Error(std::string("\"") + key + "\" is not three numbers: \"" + t + "\"", Key(node, key));
            return std::nullopt;
        }
        return Vec3{x, y, z};
    }
    // Leaves out as it was when the key is absent or bad, so the default of the struct being
    // filled stays in force.
    void Vector(KeyValues* node, const char* key, Vec3& out) {
        if (auto v = Vector(node, key)) out = *v;
    }
    // A direction: three numbers, not all zero.
    std::optional<Vec3> Direction(KeyValues* node, const char* key) {
        auto v = Vector(node, key);
        // The vector is returned as written, not scaled to length 1.
        if (v && v->x == 0 && v->y == 0 && v->z == 0) {
            Error(std::string("\"") + key + "\" is the zero vector: it has no direction", Key(node, key));
            return std::nullopt;
        }
        return v;
    }
    // "r g b" or "r g b a", each 0 to 255
    void Color(KeyValues* node, const char* key, std::array<unsigned int, 4>& rgba) {
        if (!Has(node, key)) return;
        std::string t = Text(node, key);
        // Alpha starts at 255, so "255 128 0" converts three numbers and comes out opaque. The
        // range test covers all four, and rgba is written only once they have passed, so a bad
        // colour leaves the old one whole.
        int c[4] = {0, 0, 0, 255};
        char extra;
        int n = std::sscanf(t.c_str(), "%d %d %d %d %c", &c[0], &c[1], &c[2], &c[3], &extra);
        if ((n != 3 && n != 4) || std::any_of(c, c + 4, [](int v) { return v < 0 || v > 255; })) {
            Error(std::string("\"") + key + "\" is not three or four numbers 0 to 255: \"" + t + "\"", Key(node, key));
            return;
        }
        for (int i = 0; i < 4; ++i) rgba[i] = static_cast<unsigned int>(c[i]);
    }
    // Tests only that the key is there; its value is checked by whichever method reads it. With no
    // node to point at, the message names the step or block alone.
    void Require(KeyValues* node, const char* key) {
        if (!Has(node, key)) Error(std::string("needs \"") + key + "\"");
    }
    // Every key of a block must be one the step reads: a typo is an error,
    // not a silent default.
    void OnlyKeys(KeyValues* node, const std::string& kind, std::initializer_list<Keys> lists) {
        // The lists are joined, so a step can combine its own keys with shared ones such as
        // kStyleKeys. Only direct children are checked, and the names must match in case too. A
        // key newly read by a step must also be added to its list here, or scenes that use it fail
        // to load.
        std::vector<const char*> keys;
        for (Keys list : lists) keys.insert(keys.end(), list.begin(), list.end());
        for (KeyValues* k = node->FirstChild(); k; k = k->NextSibling()) {
            const std::string name = k->KeyName();
            if (std::any_of(keys.begin(), keys.end(), [&](const char* key) { return name == key; })) continue;
            std::string known;
            for (const char* key : keys) known += (known.empty() ? "" : ", ") + std::string(key);
            Error("unknown key \"" + name + "\"; " + kind + " takes " + known, k);
        }
    }
};

// Watches the parse of a scene for the lines of its steps and its errors.
class SceneParseWatch final : public hx::ParseObserver {
public:
    // Keeps references to both strings, so they must outlive the watch, and the text must keep its
    // line breaks where they are, since lines are counted in it.
    SceneParseWatch(const std::string& path, const std::string& text) : m_path(path), m_text(text) {}
    SceneParseWatch(const SceneParseWatch&) = delete;
    SceneParseWatch& operator=(const SceneParseWatch&) = delete;

    void NodeRead(const KeyValues& node, const hx::ParsePosition& at) override {
        // Nodes are known by address, so a line can be looked up only for a node of this tree.
        // Nodes without a line are not stored, and Line gives 0 for them.
        if (const int line = LineOf(at)) m_lines[&node] = line;
    }
    void ErrorReported(const char* message, const hx::ParsePosition& at) override { Add(at, message); }
    void IncludeFailed(const char* path, const hx::ParsePosition& at) override {
        Add(at, std::string("cannot include ") + path);
    }

    // The line a node's name is on; 0 when not known.
    int Line(const KeyValues* node) const {
        auto it = m_lines.find(node);
        return it == m_lines.end() ? 0 : it->second;
    }
    const std::string& Errors() const { return m_errors; }

private:
    // Lines of the scene's own text only (an included file has its own).
    int LineOf(const hx::ParsePosition& at) const {
        // LoadScene passes the scene's path as the name of the buffer, so a different name here
        // means the position lies in an included file.
        if (!at.file || m_path != at.file || at.offset < 0) return 0;
        const auto end = m_text.begin() + std::min<std::ptrdiff_t>(std::max(at.offset - 1, 0), m_text.size());
        return 1 + static_cast<int>(std::count(m_text.begin(), end, '\n'));
    }
    void Add(const hx::ParsePosition& at, const std::string& message) {
        const int line = LineOf(at);
        m_errors += (line ? "line " + std::to_string(line) : std::string("in ") + (at.file ? at.file : "?")) + ": " +
                    message + "\n";
    }

    const std::string& m_path;
    const std::string& m_text;
    std::map<const KeyValues*, int> m_lines;
    std::string m_errors;
};

// Also the upper bound for how long a shape stays and how long a move takes.
constexpr double kLongestScene = 3600;  // seconds
constexpr int kHighestPitch = static_cast<int>(hx::kMaxPitch);  // the library plays no higher

const Keys kStyleKeys = {"color", "for", "wireframe"};
const Keys kBoxKeys = {"mins", "maxs", "angles"};
const Keys kSphereKeys = {"radius", "slices", "stacks"};

// The caller says whether the shape has a wireframe. Where it has none, the step's key list leaves
// "wireframe" out as well, so writing it is reported as an unknown key; the two must agree.
ShapeStyle ReadStyle(Reader& r, KeyValues* node, bool hasWireframe) {
    ShapeStyle style;
    r.Color(node, "color", style.rgba);
    style.lifetime = r.Bounded(node, "for", 1.0, 0, kLongestScene, "0 seconds or more, at most an hour");
    if (hasWireframe) style.wireframe = r.Flag(node, "wireframe", false);
    return style;
}

// Serves both the box step and the box mark. The origin is not required here: the step asks for it
// itself, and a mark refuses it as an unknown key.
BoxShape ReadBox(Reader& r, KeyValues* node) {
    BoxShape b;
    r.Vector(node, "origin", b.origin);
    r.Vector(node, "mins", b.mins);
    r.Vector(node, "maxs", b.maxs);
    r.Vector(node, "angles", b.angles);
    b.style = ReadStyle(r, node, true);
    return b;
}

SphereShape ReadSphere(Reader& r, KeyValues* node) {
    SphereShape s;
    r.Vector(node, "origin", s.origin);
    // Bounded takes its limits as inclusive, so a tiny lower limit stands in for "above 0" and a
    // radius of 0 is refused.
    s.radius = static_cast<float>(r.Bounded(node, "radius", 16, 1e-6, 1e9, "above 0"));
    s.slices = r.Integer(node, "slices", 12);
    s.stacks = r.Integer(node, "stacks", 8);
    if (s.slices <= 0 || s.stacks <= 0) r.Error("\"slices\" and \"stacks\" must be above 0");
    s.style = ReadStyle(r, node, true);
    return s;
}

// The console variables a "set" step may change; the library reads each as 0 to 1.
bool IsVolumeVariable(const std::string& name) { return name == "volume" || name == "suitvolume"; }

// A 0-to-1 setting the library clamps: outside it, a warning saying to what.
void WarnClamped01(Reader& r, KeyValues* k, const char* key, double v, const char* what) {
    // Only warns and leaves the value unchanged. Exactly 0 and 1 pass silently, 1.5 is reported as
    // above 1, and an absent key says nothing about its default.
    if (!r.Has(k, key)) return;
    if (v > 1)
        r.Warn(std::string("\"") + key + "\" " + Shown(v) + " is above 1: the library " + what + " at 1", r.Key(k, key));
    else if (v < 0)
        r.Warn(std::string("\"") + key + "\" " + Shown(v) + " is below 0: the library " + what + " at 0 (silent)",
               r.Key(k, key));
}

// One timeline entry of a kind other than "wait".
StepAction ReadAction(Reader& r, StepKind kind, KeyValues* k) {
    // Reads the keys shared by several kinds first, then lets the kind's own case check its key
    // list and fill its struct. After an error it still returns a step, which is harmless to the
    // report because LoadScene then returns a non-empty error text.
    const char* name = StepKindNameOf(kind);
    // A grown error text is how a failed read of "entity" is noticed. Without this, "entity" "abc"
    // would fall back to 0 and could also be blamed for not being above 0.
    const std::size_t errorsBefore = r.errors.size();
    const int entity = r.Integer(k, "entity", 0);
    const bool entityRead = r.errors.size() == errorsBefore;  // its own error said, no second one
    const bool listener = r.Flag(k, "listener", false);
    auto needsOrigin = [&] {
        if (!r.Has(k, "origin")) r.Error("needs \"origin\"");
    };
    // A step that names the listener needs no entity, so 0 passes then.
    auto needsMover = [&] {
        if (entityRead && !listener && entity <= 0) r.Error("needs \"entity\" above 0 or \"listener\" \"1\"");
    };
    // True for the client. An absent key means the server, and an unknown word is reported and
    // then treated as the server.
    auto side = [&] {
        const std::string text = r.Text(k, "side", "server");
        if (text != "server" && text != "client")
            r.Error("\"side\" is \"server\" or \"client\", not \"" + text + "\"", r.Key(k, "side"));
        return text == "client";
    };
    switch (kind) {
        case StepKind::Play: {
            r.OnlyKeys(k, name, {{"at", "sound", "origin", "entity", "side", "local", "volume", "pitch"}});
            r.Require(k, "sound");
            PlayStep s;
            s.sound = r.Text(k, "sound");
            s.origin = r.Vector(k, "origin");
            s.entity = entity;
            if (entityRead && entity < 0) r.Error("\"entity\" must be 0 (none) or above, not " + std::to_string(entity), r.Key(k, "entity"));
            s.client = side();
            s.localVariant = r.Flag(k, "local", false);
            // Either key alone turns the overrides on, and the other then takes its default of 1.
            // This comes after side() has been stored, so it wins even over "side" "server".
            if (r.Has(k, "volume") || r.Has(k, "pitch")) {
                s.overrides = true;
                s.client = true;  // only the client honours overrides
                s.volume = static_cast<float>(r.Number(k, "volume", 1.0));
                WarnClamped01(r, k, "volume", s.volume, "plays it");
                s.pitch = r.WholeNumber(k, "pitch", 1);
                if (r.Has(k, "pitch") && s.pitch > kHighestPitch)
                    r.Warn("\"pitch\" " + std::to_string(s.pitch) + " is above " + std::to_string(kHighestPitch) +
                               ": the library plays it at " + std::to_string(kHighestPitch),
                           r.Key(k, "pitch"));
                else if (r.Has(k, "pitch") && s.pitch <= 0)
                    r.Warn("\"pitch\" " + std::to_string(s.pitch) +
                               " is not above 0: the library plays it at pitch 0, where the voice stands still",
                           r.Key(k, "pitch"));
            }
            // Compares with 0 and not with anything below it, because a negative entity has had
            // its own error above.
            if (!r.Has(k, "origin") && entity == 0) r.Error("needs \"origin\" or \"entity\"");
            return s;
        }
        case StepKind::Stop: {
            r.OnlyKeys(k, name, {{"at", "sound", "entity", "side"}});
            r.Require(k, "sound");
            // A missing entity is reported here, and the range check below looks only at a present
            // key, so the scene's author gets one message and not two.
            r.Require(k, "entity");
            // The library stops only the sounds of an entity.
            if (entityRead && r.Has(k, "entity") && entity <= 0)
                r.Error("\"entity\" must be above 0", r.Key(k, "entity"));
            return StopStep{r.Text(k, "sound"), entity, side()};
        }
        case StepKind::Entity: {
            r.OnlyKeys(k, name, {{"at", "entity", "origin", "team"}});
            r.Require(k, "entity");
            needsOrigin();
            if (entityRead && r.Has(k, "entity") && entity <= 0)
                r.Error("\"entity\" must be above 0", r.Key(k, "entity"));
            EntityStep s{entity, {}, std::nullopt};
            r.Vector(k, "origin", s.origin);
            // Left empty when the key is absent, which keeps "no team given" apart from team 0.
            if (r.Has(k, "team")) s.team = r.WholeNumber(k, "team", 0);
            return s;
        }
        case StepKind::Move: {
            r.OnlyKeys(k, name, {{"at", "entity", "listener", "to", "over"}});
            r.Require(k, "to");
            MoveStep s{entity, listener, {}, r.Bounded(k, "over", 0, 0, kLongestScene, "0 seconds or more, at most an hour")};
            r.Vector(k, "to", s.to);
            needsMover();
            return s;
        }
        case StepKind::Listener:
            r.OnlyKeys(k, name, {{"at", "origin", "forward"}});
            // Both keys are optional, so a step may change the place, the direction or both.
            // Braces evaluate from left to right, so errors about the origin come first.
            return ListenerStep{r.Vector(k, "origin"), r.Direction(k, "forward")};
        case StepKind::Music:
            r.OnlyKeys(k, name, {{"at", "name", "loop", "at_listener"}});
            r.Require(k, "name");
            return MusicStep{r.Text(k, "name"), r.Flag(k, "loop", false), r.Flag(k, "at_listener", false)};
        case StepKind::StopMusic:
            r.OnlyKeys(k, name, {{"at"}});
            return StopMusicStep{};
        case StepKind::Set: {
            r.OnlyKeys(k, name, {{"at", "name", "value"}});
            r.Require(k, "name");
            r.Require(k, "value");
            SetStep s{r.Text(k, "name"), static_cast<float>(r.Number(k, "value", 1))};
            // The clamping warning is given only for a known variable; for any other name the
            // error is enough.
            if (!IsVolumeVariable(s.name))
                r.Error("\"name\" is \"volume\" or \"suitvolume\", not \"" + s.name + "\"", r.Key(k, "name"));
            else
                WarnClamped01(r, k, "value", s.value, ("takes " + s.name).c_str());
            return s;
        }
        case StepKind::Box:
            r.OnlyKeys(k, name, {{"at", "origin"}, kBoxKeys, kStyleKeys});
            needsOrigin();
            return ReadBox(r, k);
        case StepKind::Sphere:
            r.OnlyKeys(k, name, {{"at", "origin"}, kSphereKeys, kStyleKeys});
            needsOrigin();
            return ReadSphere(r, k);
        case StepKind::Line: {
            // Lists "color" and "for" by hand, not through kStyleKeys, because a line has no
            // wireframe.
            r.OnlyKeys(k, name, {{"at", "origin", "to"}, {"color", "for"}});
            needsOrigin();
            r.Require(k, "to");
            LineShape s;
            r.Vector(k, "origin", s.origin);
            r.Vector(k, "to", s.to);
            s.style = ReadStyle(r, k, false);
            return s;
        }
        case StepKind::Arrow: {
            r.OnlyKeys(k, name, {{"at", "origin", "to", "width", "normal"}, {"color", "for"}});
            needsOrigin();
            r.Require(k, "to");
            ArrowShape s;
            r.Vector(k, "origin", s.origin);
            r.Vector(k, "to", s.to);
            s.width = static_cast<float>(r.Bounded(k, "width", 8, 1e-6, 1e9, "above 0"));
            // A missing or zero normal leaves the default of ArrowShape in place.
            if (auto normal = r.Direction(k, "normal")) s.normal = *normal;
            s.style = ReadStyle(r, k, false);
            return s;
        }
        case StepKind::Triangle: {
            r.OnlyKeys(k, name, {{"at", "origin", "to", "third"}, {"color", "for"}});
            needsOrigin();
            r.Require(k, "to");
            r.Require(k, "third");
            TriangleShape s;
            r.Vector(k, "origin", s.origin);
            r.Vector(k, "to", s.to);
            r.Vector(k, "third", s.third);
            s.style = ReadStyle(r, k, false);
            return s;
        }
        case StepKind::Mark: {
            // The shape is read before the keys are checked because it decides which are allowed:
            // "radius" on a box mark is an error, as is "mins" on a sphere mark. An unknown shape
            // is reported and then checked as a sphere.
            const std::string shape = r.Text(k, "shape", "sphere");
            MarkStep s{entity, listener, SphereShape{}};
            if (shape == "box") {
                r.OnlyKeys(k, "a box mark", {{"at", "entity", "listener", "shape", "mins", "maxs", "angles"}, kStyleKeys});
                s.shape = ReadBox(r, k);
            } else {
                if (shape != "sphere") r.Error("\"shape\" is \"sphere\" or \"box\"", r.Key(k, "shape"));
                r.OnlyKeys(k, "a sphere mark", {{"at", "entity", "listener", "shape", "radius", "slices", "stacks"},
                           kStyleKeys});
                s.shape = ReadSphere(r, k);
            }
            needsMover();
            return s;
        }
        case StepKind::Wait: break;  // read by the timeline: it moves the cursor, it is no step
    }
    // Reached only for Wait, which LoadScene handles before calling this; it gives that path a
    // value to return.
    return StopMusicStep{};
}

}  // namespace

// How many seconds a step goes on after it starts, used to work out the end of the scene. A move
// gives its "over", and shapes and marks how long they stay. Sounds and music give 0, as their
// length is not known here. A new step type with a style member is covered without a change, while
// any other lasting type needs a branch of its own.
double StepLength(const Step& step) {
    return std::visit(
        [](const auto& a) -> double {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, MoveStep>)
                return a.over;
            else if constexpr (std::is_same_v<T, MarkStep>)
                return a.Style().lifetime;
            else if constexpr (requires { a.style; })
                return a.style.lifetime;
            else
                return 0.0;
        },
        step.action);
}

namespace {

// A mark at the start of a key-values file is never meant as text.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// StopMusic fades the music out at the library's fade speed from the music
// volume it plays at; a scene that ends sooner never hears the fade end.
void WarnOfShortFades(const Scene& scene, std::vector<std::string>& warnings) {
    // The volume in force depends on the steps before, so the steps must already be sorted by
    // time, and the scene's duration must be settled.
    double music = 1;  // "suitvolume", as the scene's "set" steps leave it
    for (const Step& s : scene.steps) {
        if (const auto* set = std::get_if<SetStep>(&s.action); set && set->name == "suitvolume")
            music = std::clamp(static_cast<double>(set->value), 0.0, 1.0);
        if (!std::holds_alternative<StopMusicStep>(s.action)) continue;
        // The fade grows with the volume: at 0.5 it takes half as long as at 1, and at 0 no time,
        // so it cannot be cut short. A negative rest means the step comes after the end, which
        // LoadScene reports as never run.
        const double fade = music * hx::kVolumePoints / hx::kFadeSpeed, left = scene.duration - s.at;
        if (left >= 0 && left < fade)
            warnings.push_back(s.where + ": the music fades out over " + Seconds(fade) + " (from music volume " +
                               Shown(music) + "); the scene ends " + Seconds(left) + " after this step, before "
                               "the fade is done");
    }
}

}  // namespace

// Starts from a fresh Scene, so nothing of an earlier load remains. On errors the scene holds what
// could be read, with fallbacks in between, and should be used only when the returned text is
// empty.
std::string LoadScene(const std::string& path, Scene& scene) {
    scene = Scene{};
    scene.path = path;
    std::error_code ec;
    // Asked first because on Linux a directory can open as a stream and would then read as an
    // empty scene. With the error code passed, a missing path does not throw but falls through to
    // the open check.
    if (std::filesystem::is_directory(path, ec)) return "the scene " + path + " is a directory\n";
    // Binary, so the parser's offsets match the bytes of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open scene " + path + "\n";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r;
    const bool hasBom = text.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0;
    // Lines and offsets stay those of the file: the mark becomes spaces.
    if (hasBom) text.replace(0, kUtf8Bom.size(), kUtf8Bom.size(), ' ');

    StartCore();
    auto& host = hxsim::HostSimulator::Get();
    // Empties the host's record first, so that what AllPrints returns after the parse comes from
    // this parse.
    host.ClearPrints();
    auto* root = new KeyValues("scene");
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    SceneParseWatch watch(path, text);
    const bool parsed = root->LoadFromBuffer(path.c_str(), buffer, hx::ParseOptions{.observer = &watch});
    // The watch's errors are preferred because they carry line numbers; the host's prints are used
    // only when it noted none. Reading still goes on with whatever the tree holds.
    if (!parsed || !watch.Errors().empty()) r.errors = watch.Errors().empty() ? host.AllPrints() : watch.Errors();
    host.ClearPrints();
    r.lineOf = [&watch](const KeyValues* node) { return watch.Line(node); };

    r.Place("scene", nullptr);
    if (hasBom)
        r.Warn("the file starts with a UTF-8 byte-order mark; it is skipped here, but other tools may not take it");
    r.OnlyKeys(root, "a scene", {{"title", "duration", "listener", "camera", "picture", "scripts", "timeline"}});
    scene.title = r.Text(root, "title", "");
    KeyValues* durationKey = hx::LookupKey(root, "duration");
    // Not-a-number marks a duration that is absent or unreadable. It compares false with
    // everything, so the check below stays silent, and the later test for a duration above 0 fails
    // and brings in the computed length.
    scene.duration = r.Number(root, "duration", std::nan(""));
    if (durationKey && scene.duration <= 0)
        r.Error("\"duration\" must be above 0 (leave it out for the last step and a second)", durationKey);
    if (KeyValues* p = hx::LookupKey(root, "picture")) {
        r.Place("picture", p);
        r.OnlyKeys(p, "picture", {{"width", "height", "at"}});
        scene.pictureAt = r.Bounded(p, "at", -1, 0, kLongestScene, "0 seconds or more");
        scene.width = r.Integer(p, "width", scene.width);
        scene.height = r.Integer(p, "height", scene.height);
        if (scene.width < 16 || scene.height < 16 || scene.width > 8192 || scene.height > 8192)
            r.Error("picture size must be 16 to 8192 pixels each way");
    }
    if (KeyValues* l = hx::LookupKey(root, "listener")) {
        r.Place("listener", l);
        r.OnlyKeys(l, "listener", {{"origin", "forward"}});
        r.Vector(l, "origin", scene.listenerOrigin);
        if (auto f = r.Direction(l, "forward")) scene.listenerForward = *f;
    }
    if (KeyValues* c = hx::LookupKey(root, "camera")) {
        r.Place("camera", c);
        r.OnlyKeys(c, "camera", {{"view", "centre", "size", "eye_height", "back", "fov"}});
        const std::string view = r.Text(c, "view", "top");
        if (view == "perspective")
            scene.camera.view = CameraView::Perspective;
        else if (view != "top")
            r.Error("\"view\" is \"top\" or \"perspective\", not \"" + view + "\"", r.Key(c, "view"));
        // Naming a centre also stops the camera from following the listener; without the key, or
        // with a bad one, both settings keep their defaults.
        if (auto centre = r.Vector(c, "centre")) {
            scene.camera.centre = *centre;
            scene.camera.followListener = false;
        }
        scene.camera.size = static_cast<float>(r.Bounded(c, "size", scene.camera.size, 1e-3, 1e9, "above 0"));
        scene.camera.height = static_cast<float>(r.Number(c, "eye_height", scene.camera.height));
        scene.camera.back = static_cast<float>(r.Number(c, "back", scene.camera.back));
        scene.camera.fov =
            static_cast<float>(r.Bounded(c, "fov", scene.camera.fov, 1, 179, "1 to 179 degrees"));
    }
    if (KeyValues* s = hx::LookupKey(root, "scripts")) {
        // Only the values are used, in file order; the keys they stand under can have any name.
        for (KeyValues* k = s->FirstChild(); k; k = k->NextSibling())
            scene.scripts.emplace_back(hx::ReadString(k, nullptr, ""));
    }

    KeyValues* timeline = hx::LookupKey(root, "timeline");
    if (!timeline) {
        r.Place("scene", root);
        r.Error("needs a \"timeline\" block");
    }
    // The time at which the next step starts when it has no "at". A play at 2 followed by "wait"
    // "1.5" puts the next step at 3.5.
    double cursor = 0;
    int number = 0;
    for (KeyValues* k = timeline ? timeline->FirstChild() : nullptr; k; k = k->NextSibling()) {
        // Counts waits and unknown steps too, so the number in a message is the entry's position
        // in the block.
        ++number;
        const std::string name = k->KeyName();
        const int line = watch.Line(k);
        // Set directly and not through Place, since it joins the step number and the line in one
        // pair of brackets. The flag below then keeps Where from adding a line again.
        r.where = "timeline/" + name + " (step " + std::to_string(number) +
                  (line ? ", line " + std::to_string(line) : std::string()) + ")";
        r.whereHasLine = true;
        const std::optional<StepKind> kind = FindStepKind(name);
        if (!kind) {
            r.Error("unknown step; steps are " + StepKindList());
            continue;
        }
        if (*kind == StepKind::Wait) {
            // "wait" "1.5", or "wait" { "for" "1.5" }
            double seconds = 0;
            if (k->FirstChild()) {
                r.OnlyKeys(k, "wait", {{"for"}});
                seconds = r.Number(k, "for", 0);
            } else {
                seconds = r.Number(k, nullptr, 0);
            }
            // A negative wait is an error and does not move the cursor back.
            if (seconds < 0) r.Error("cannot wait a negative time");
            cursor += std::max(0.0, seconds);
            continue;
        }
        Step step;
        step.where = r.where;
        // "at" is absolute and becomes the new cursor, so it can also go back in time; the sort
        // below puts such steps in order. The length of a step does not move the cursor: after a
        // move at 2 lasting 3 seconds, the next step also starts at 2 unless a wait comes between.
        step.at = r.Number(k, "at", cursor);
        step.action = ReadAction(r, *kind, k);
        // Reported here only: the steps after it keep the timeline's place.
        if (step.at < 0)
            r.Error("\"at\" is before the start");
        else
            cursor = step.at;
        scene.steps.push_back(std::move(step));
    }
    // Everything needed from the tree has been copied into the scene by now. Below, durationKey
    // serves only as an address to look up its line; do not read through it.
    root->Destroy();

    // Stable, so steps at the same time run in file order. A "set" written before a music stop at
    // the same moment therefore still comes first.
    std::stable_sort(scene.steps.begin(), scene.steps.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    // Starts from the cursor, so a wait at the end of the timeline lengthens the scene. With the
    // cursor at 5 and a box at 4 that stays 3 seconds, the end is 7 and the computed duration 8.
    double end = cursor;
    for (const Step& s : scene.steps) end = std::max(end, s.at + StepLength(s));
    if (!durationKey || !(scene.duration > 0)) scene.duration = end + 1.0;  // a second to let the last sounds ring out
    // The hour limit is checked after the duration is settled, so it holds for a computed length
    // as well as a written one.
    r.Place("scene", durationKey);
    if (scene.duration > kLongestScene) r.Error("\"duration\" is over an hour", durationKey);
    // What the scene asks for and would not happen: problems of the run.
    for (const Step& s : scene.steps)
        if (s.at > scene.duration + 1e-9)
            scene.runProblems.push_back(s.where + ": at " + Seconds(s.at) + ", after the scene ends at " +
                                        Seconds(scene.duration) + ": it never runs");
    // The small slack keeps rounding in summed waits from putting a time just past the end. An
    // unset picture time of -1 never gets here. Run problems are kept apart from errors and do not
    // make the load fail.
    if (scene.pictureAt > scene.duration + 1e-9)
        scene.runProblems.push_back("picture: \"at\" " + Seconds(scene.pictureAt) + " is after the scene ends at " +
                                    Seconds(scene.duration) + ": the last frame is kept instead");
    WarnOfShortFades(scene, r.warnings);
    scene.warnings = std::move(r.warnings);
    return r.errors;
}

}  // namespace hxhost
