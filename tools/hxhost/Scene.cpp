#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>

#include "CoreRuntime.h"
#include "HostSimulator.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseObserver.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"

namespace hxhost {

const char* CameraViewName(CameraView view) { return view == CameraView::Perspective ? "perspective" : "top"; }

namespace {

using hx::KeyValues;
using Keys = std::initializer_list<const char*>;

struct Reader {
    std::string errors;
    std::string where;  // "timeline/play (step 3)"

    void Error(const std::string& text) { errors += where + ": " + text + "\n"; }

    bool Has(KeyValues* node, const char* key) { return hx::LookupKey(node, key) != nullptr; }
    std::string Text(KeyValues* node, const char* key, const char* fallback = "") {
        return hx::ReadString(node, key, fallback);
    }
    double Number(KeyValues* node, const char* key, double fallback) {
        if (!Has(node, key)) return fallback;
        std::string text = Text(node, key);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(v)) {
            Error(std::string("\"") + (key ? key : node->KeyName()) + "\" is not a number: \"" + text + "\"");
            return fallback;
        }
        return v;
    }
    // A number that fits an int (its fraction dropped); beyond that an error
    // and the fallback: converting it would be undefined.
    int Integer(KeyValues* node, const char* key, int fallback) {
        const double v = Number(node, key, fallback);
        if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
        Error(std::string("\"") + key + "\" is out of range: \"" + Text(node, key) + "\"");
        return fallback;
    }
    bool Flag(KeyValues* node, const char* key, bool fallback) {
        if (!Has(node, key)) return fallback;
        std::string t = Text(node, key);
        if (t == "1" || t == "yes" || t == "true") return true;
        if (t == "0" || t == "no" || t == "false") return false;
        Error(std::string("\"") + key + "\" is not 0 or 1: \"" + t + "\"");
        return fallback;
    }
    // "x y z"
    std::optional<Vec3> Vector(KeyValues* node, const char* key) {
        if (!Has(node, key)) return std::nullopt;
        std::string t = Text(node, key);
        float x, y, z;
        char extra;
        if (std::sscanf(t.c_str(), "%f %f %f %c", &x, &y, &z, &extra) != 3 || !std::isfinite(x) ||
            !std::isfinite(y) || !std::isfinite(z)) {
            Error(std::string("\"") + key + "\" is not three numbers: \"" + t + "\"");
            return std::nullopt;
        }
        return Vec3{x, y, z};
    }
    void Vector(KeyValues* node, const char* key, Vec3& out) {
        if (auto v = Vector(node, key)) out = *v;
    }
    // A direction: three numbers, not all zero.
    std::optional<Vec3> Direction(KeyValues* node, const char* key) {
        auto v = Vector(node, key);
        if (v && v->x == 0 && v->y == 0 && v->z == 0) {
            Error(std::string("\"") + key + "\" is the zero vector: it has no direction");
            return std::nullopt;
        }
        return v;
    }
    // "r g b" or "r g b a", each 0 to 255
    void Color(KeyValues* node, const char* key, std::array<unsigned int, 4>& rgba) {
        if (!Has(node, key)) return;
        std::string t = Text(node, key);
        int c[4] = {0, 0, 0, 255};
        char extra;
        int n = std::sscanf(t.c_str(), "%d %d %d %d %c", &c[0], &c[1], &c[2], &c[3], &extra);
        if (n != 3 && n != 4) {
            Error(std::string("\"") + key + "\" is not three or four numbers 0 to 255: \"" + t + "\"");
            return;
        }
        for (int i = 0; i < 4; ++i) rgba[i] = static_cast<unsigned int>(std::clamp(c[i], 0, 255));
    }
    void Require(KeyValues* node, const char* key) {
        if (!Has(node, key)) Error(std::string("needs \"") + key + "\"");
    }
    // Every key of a block must be one the step reads: a typo is an error,
    // not a silent default.
    void OnlyKeys(KeyValues* node, const std::string& kind, std::initializer_list<Keys> lists) {
        std::vector<const char*> keys;
        for (Keys list : lists) keys.insert(keys.end(), list.begin(), list.end());
        for (KeyValues* k = node->FirstChild(); k; k = k->NextSibling()) {
            const std::string name = k->KeyName();
            if (std::any_of(keys.begin(), keys.end(), [&](const char* key) { return name == key; })) continue;
            std::string known;
            for (const char* key : keys) known += (known.empty() ? "" : ", ") + std::string(key);
            Error("unknown key \"" + name + "\"; " + kind + " takes " + known);
        }
    }
};

// Watches the parse of a scene for the lines of its steps and its errors.
class SceneParseWatch final : public hx::ParseObserver {
public:
    SceneParseWatch(const std::string& path, const std::string& text) : m_path(path), m_text(text) {}
    SceneParseWatch(const SceneParseWatch&) = delete;
    SceneParseWatch& operator=(const SceneParseWatch&) = delete;

    void NodeRead(const KeyValues& node, const hx::ParsePosition& at) override {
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

const Keys kStyleKeys = {"color", "for", "wireframe"};
const Keys kBoxKeys = {"mins", "maxs", "angles"};
const Keys kSphereKeys = {"radius", "slices", "stacks"};

ShapeStyle ReadStyle(Reader& r, KeyValues* node, bool hasWireframe) {
    ShapeStyle style;
    r.Color(node, "color", style.rgba);
    style.lifetime = r.Number(node, "for", 1.0);
    if (hasWireframe) style.wireframe = r.Flag(node, "wireframe", false);
    return style;
}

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
    s.radius = static_cast<float>(r.Number(node, "radius", 16));
    s.slices = r.Integer(node, "slices", 12);
    s.stacks = r.Integer(node, "stacks", 8);
    if (s.slices <= 0 || s.stacks <= 0) r.Error("\"slices\" and \"stacks\" must be above 0");
    s.style = ReadStyle(r, node, true);
    return s;
}

// One timeline entry, by its key name; nullopt for an unknown step.
std::optional<StepAction> ReadAction(Reader& r, const std::string& kind, KeyValues* k) {
    const int entity = r.Integer(k, "entity", 0);
    const bool listener = r.Flag(k, "listener", false);
    auto needsOrigin = [&] {
        if (!r.Has(k, "origin")) r.Error("needs \"origin\"");
    };
    auto needsMover = [&] {
        if (!listener && entity <= 0) r.Error("needs \"entity\" above 0 or \"listener\" \"1\"");
    };
    if (kind == "play") {
        r.OnlyKeys(k, "play", {{"at", "sound", "origin", "entity", "side", "local", "volume", "pitch"}});
        r.Require(k, "sound");
        PlayStep s;
        s.sound = r.Text(k, "sound");
        s.origin = r.Vector(k, "origin");
        s.entity = entity;
        s.client = r.Text(k, "side", "server") == "client";
        s.localVariant = r.Flag(k, "local", false);
        if (r.Has(k, "volume") || r.Has(k, "pitch")) {
            s.overrides = true;
            s.client = true;  // only the client honours overrides
            s.volume = static_cast<float>(r.Number(k, "volume", 1.0));
            s.pitch = r.Integer(k, "pitch", 1);
        }
        if (!r.Has(k, "origin") && entity == 0) r.Error("needs \"origin\" or \"entity\"");
        return s;
    }
    if (kind == "stop") {
        r.OnlyKeys(k, "stop", {{"at", "sound", "entity", "side"}});
        r.Require(k, "sound");
        r.Require(k, "entity");
        return StopStep{r.Text(k, "sound"), entity, r.Text(k, "side", "server") == "client"};
    }
    if (kind == "entity") {
        r.OnlyKeys(k, "entity", {{"at", "entity", "origin"}});
        r.Require(k, "entity");
        needsOrigin();
        if (r.Has(k, "entity") && entity <= 0) r.Error("\"entity\" must be above 0");
        EntityStep s{entity, {}};
        r.Vector(k, "origin", s.origin);
        return s;
    }
    if (kind == "move") {
        r.OnlyKeys(k, "move", {{"at", "entity", "listener", "to", "over"}});
        r.Require(k, "to");
        MoveStep s{entity, listener, {}, r.Number(k, "over", 0)};
        r.Vector(k, "to", s.to);
        needsMover();
        return s;
    }
    if (kind == "listener") {
        r.OnlyKeys(k, "listener", {{"at", "origin", "forward"}});
        return ListenerStep{r.Vector(k, "origin"), r.Direction(k, "forward")};
    }
    if (kind == "music") {
        r.OnlyKeys(k, "music", {{"at", "name", "loop", "at_listener"}});
        r.Require(k, "name");
        return MusicStep{r.Text(k, "name"), r.Flag(k, "loop", false), r.Flag(k, "at_listener", false)};
    }
    if (kind == "stopmusic") {
        r.OnlyKeys(k, "stopmusic", {{"at"}});
        return StopMusicStep{};
    }
    if (kind == "set") {
        r.OnlyKeys(k, "set", {{"at", "name", "value"}});
        r.Require(k, "name");
        r.Require(k, "value");
        SetStep s{r.Text(k, "name"), static_cast<float>(r.Number(k, "value", 1))};
        if (s.name != "volume" && s.name != "suitvolume")
            r.Error("\"name\" is \"volume\" or \"suitvolume\", not \"" + s.name + "\"");
        return s;
    }
    if (kind == "box" || kind == "sphere") {
        const bool box = kind == "box";
        r.OnlyKeys(k, kind, {{"at", "origin"}, box ? kBoxKeys : kSphereKeys, kStyleKeys});
        needsOrigin();
        if (box) return ReadBox(r, k);
        return ReadSphere(r, k);
    }
    if (kind == "line") {
        r.OnlyKeys(k, "line", {{"at", "origin", "to"}, {"color", "for"}});
        needsOrigin();
        r.Require(k, "to");
        LineShape s;
        r.Vector(k, "origin", s.origin);
        r.Vector(k, "to", s.to);
        s.style = ReadStyle(r, k, false);
        return s;
    }
    if (kind == "arrow") {
        r.OnlyKeys(k, "arrow", {{"at", "origin", "to", "width", "normal"}, {"color", "for"}});
        needsOrigin();
        r.Require(k, "to");
        ArrowShape s;
        r.Vector(k, "origin", s.origin);
        r.Vector(k, "to", s.to);
        s.width = static_cast<float>(r.Number(k, "width", 8));
        r.Vector(k, "normal", s.normal);
        s.style = ReadStyle(r, k, false);
        return s;
    }
    if (kind == "triangle") {
        r.OnlyKeys(k, "triangle", {{"at", "origin", "to", "third"}, {"color", "for"}});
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
    if (kind == "mark") {
        const std::string shape = r.Text(k, "shape", "sphere");
        MarkStep s{entity, listener, SphereShape{}};
        if (shape == "box") {
            r.OnlyKeys(k, "a box mark", {{"at", "entity", "listener", "shape", "mins", "maxs", "angles"}, kStyleKeys});
            s.shape = ReadBox(r, k);
        } else {
            if (shape != "sphere") r.Error("\"shape\" is \"sphere\" or \"box\"");
            r.OnlyKeys(k, "a sphere mark", {{"at", "entity", "listener", "shape", "radius", "slices", "stacks"},
                       kStyleKeys});
            s.shape = ReadSphere(r, k);
        }
        needsMover();
        return s;
    }
    return std::nullopt;
}

}  // namespace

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

std::string LoadScene(const std::string& path, Scene& scene) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open scene " + path + "\n";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    StartCore();
    auto& host = hxsim::HostSimulator::Get();
    host.ClearPrints();
    auto* root = new KeyValues("scene");
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    SceneParseWatch watch(path, text);
    const bool parsed = root->LoadFromBuffer(path.c_str(), buffer, hx::ParseOptions{.observer = &watch});
    Reader r;
    if (!parsed || !watch.Errors().empty()) r.errors = watch.Errors().empty() ? host.AllPrints() : watch.Errors();
    host.ClearPrints();

    scene = Scene{};
    scene.path = path;
    r.where = "scene";
    r.OnlyKeys(root, "a scene", {{"title", "duration", "listener", "camera", "picture", "scripts", "timeline"}});
    scene.title = r.Text(root, "title", "");
    const bool durationGiven = r.Has(root, "duration");
    scene.duration = r.Number(root, "duration", std::nan(""));
    if (scene.duration <= 0)
        r.Error("\"duration\" must be above 0 (leave it out for the last step and a second)");
    if (KeyValues* p = hx::LookupKey(root, "picture")) {
        r.where = "picture";
        r.OnlyKeys(p, "picture", {{"width", "height", "at"}});
        scene.pictureAt = r.Number(p, "at", -1);
        scene.width = r.Integer(p, "width", scene.width);
        scene.height = r.Integer(p, "height", scene.height);
        if (scene.width < 16 || scene.height < 16 || scene.width > 8192 || scene.height > 8192)
            r.Error("picture size must be 16 to 8192 pixels each way");
    }
    if (KeyValues* l = hx::LookupKey(root, "listener")) {
        r.where = "listener";
        r.OnlyKeys(l, "listener", {{"origin", "forward"}});
        r.Vector(l, "origin", scene.listenerOrigin);
        if (auto f = r.Direction(l, "forward")) scene.listenerForward = *f;
    }
    if (KeyValues* c = hx::LookupKey(root, "camera")) {
        r.where = "camera";
        r.OnlyKeys(c, "camera", {{"view", "centre", "size", "eye_height", "back", "fov"}});
        const std::string view = r.Text(c, "view", "top");
        if (view == "perspective")
            scene.camera.view = CameraView::Perspective;
        else if (view != "top")
            r.Error("\"view\" is \"top\" or \"perspective\", not \"" + view + "\"");
        if (auto centre = r.Vector(c, "centre")) {
            scene.camera.centre = *centre;
            scene.camera.followListener = false;
        }
        scene.camera.size = static_cast<float>(r.Number(c, "size", scene.camera.size));
        scene.camera.height = static_cast<float>(r.Number(c, "eye_height", scene.camera.height));
        scene.camera.back = static_cast<float>(r.Number(c, "back", scene.camera.back));
        scene.camera.fov = static_cast<float>(r.Number(c, "fov", scene.camera.fov));
    }
    if (KeyValues* s = hx::LookupKey(root, "scripts")) {
        for (KeyValues* k = s->FirstChild(); k; k = k->NextSibling())
            scene.scripts.emplace_back(hx::ReadString(k, nullptr, ""));
    }

    KeyValues* timeline = hx::LookupKey(root, "timeline");
    if (!timeline) {
        r.where = "scene";
        r.Error("needs a \"timeline\" block");
    }
    double cursor = 0;
    int number = 0;
    for (KeyValues* k = timeline ? timeline->FirstChild() : nullptr; k; k = k->NextSibling()) {
        ++number;
        const std::string kind = k->KeyName();
        const int line = watch.Line(k);
        r.where = "timeline/" + kind + " (step " + std::to_string(number) +
                  (line ? ", line " + std::to_string(line) : std::string()) + ")";
        if (kind == "wait") {
            // "wait" "1.5", or "wait" { "for" "1.5" }
            double seconds = 0;
            if (k->FirstChild()) {
                r.OnlyKeys(k, "wait", {{"for"}});
                seconds = r.Number(k, "for", 0);
            } else {
                seconds = r.Number(k, nullptr, 0);
            }
            if (seconds < 0) r.Error("cannot wait a negative time");
            cursor += std::max(0.0, seconds);
            continue;
        }
        Step step;
        step.where = r.where;
        step.at = r.Number(k, "at", cursor);
        std::optional<StepAction> action = ReadAction(r, kind, k);
        if (!action) {
            r.Error("unknown step; steps are play, stop, entity, move, listener, music, stopmusic, set, "
                    "box, sphere, line, arrow, triangle, mark, wait");
            continue;
        }
        if (step.at < 0) r.Error("\"at\" is before the start");
        cursor = step.at;
        step.action = std::move(*action);
        scene.steps.push_back(std::move(step));
    }
    root->Destroy();

    std::stable_sort(scene.steps.begin(), scene.steps.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    double end = cursor;
    for (const Step& s : scene.steps) end = std::max(end, s.at + StepLength(s));
    if (!durationGiven || !(scene.duration > 0)) scene.duration = end + 1.0;  // a second to let the last sounds ring out
    if (scene.duration > 3600) {
        r.where = "scene";
        r.Error("\"duration\" is over an hour");
    }
    return r.errors;
}

}  // namespace hxhost
