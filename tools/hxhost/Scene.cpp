#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CoreRuntime.h"
#include "HostSimulator.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/TextBuffer.h"

namespace hxhost {

const char* StepKindName(StepKind kind) {
    switch (kind) {
        case StepKind::Play: return "play";
        case StepKind::Stop: return "stop";
        case StepKind::Entity: return "entity";
        case StepKind::Move: return "move";
        case StepKind::Listener: return "listener";
        case StepKind::Music: return "music";
        case StepKind::StopMusic: return "stopmusic";
        case StepKind::ConVar: return "set";
        case StepKind::Shape: return "shape";
        case StepKind::Mark: return "mark";
        case StepKind::Wait: return "wait";
    }
    return "?";
}

namespace {

using hx::KeyValues;

struct Reader {
    std::string errors;
    std::string where;  // "timeline/play #3"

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
    bool Flag(KeyValues* node, const char* key, bool fallback) {
        if (!Has(node, key)) return fallback;
        std::string t = Text(node, key);
        if (t == "1" || t == "yes" || t == "true") return true;
        if (t == "0" || t == "no" || t == "false") return false;
        Error(std::string("\"") + key + "\" is not 0 or 1: \"" + t + "\"");
        return fallback;
    }
    // "x y z"
    bool Vector(KeyValues* node, const char* key, Vec3& out) {
        if (!Has(node, key)) return false;
        std::string t = Text(node, key);
        float x, y, z;
        char extra;
        if (std::sscanf(t.c_str(), "%f %f %f %c", &x, &y, &z, &extra) != 3) {
            Error(std::string("\"") + key + "\" is not three numbers: \"" + t + "\"");
            return false;
        }
        out = {x, y, z};
        return true;
    }
    // "r g b" or "r g b a", each 0 to 255
    void Colour(KeyValues* node, const char* key, unsigned int rgba[4]) {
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
};

bool KindOf(const std::string& name, StepKind& kind) {
    static const struct {
        const char* name;
        StepKind kind;
    } kinds[] = {{"play", StepKind::Play},       {"stop", StepKind::Stop},
                 {"entity", StepKind::Entity},   {"move", StepKind::Move},
                 {"listener", StepKind::Listener}, {"music", StepKind::Music},
                 {"stopmusic", StepKind::StopMusic}, {"set", StepKind::ConVar},
                 {"box", StepKind::Shape},       {"sphere", StepKind::Shape},
                 {"line", StepKind::Shape},      {"arrow", StepKind::Shape},
                 {"triangle", StepKind::Shape},  {"mark", StepKind::Mark},
                 {"wait", StepKind::Wait}};
    for (const auto& k : kinds)
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

void ReadShape(Reader& r, KeyValues* node, Step& s) {
    r.Colour(node, "color", s.rgba);
    s.over = r.Number(node, "for", 1.0);
    s.wireframe = r.Flag(node, "wireframe", false);
    if (s.name == "box") {
        r.Vector(node, "mins", s.mins);
        r.Vector(node, "maxs", s.maxs);
        r.Vector(node, "angles", s.angles);
    } else if (s.name == "sphere") {
        s.value = static_cast<float>(r.Number(node, "radius", 16));
        s.slices = static_cast<int>(r.Number(node, "slices", 12));
        s.stacks = static_cast<int>(r.Number(node, "stacks", 8));
        if (s.slices <= 0 || s.stacks <= 0) r.Error("\"slices\" and \"stacks\" must be above 0");
    } else if (s.name == "line" || s.name == "arrow") {
        r.Require(node, "to");
        s.hasTo = r.Vector(node, "to", s.to);
        s.value = static_cast<float>(r.Number(node, "width", 8));
        r.Vector(node, "normal", s.normal);
    } else if (s.name == "triangle") {
        r.Require(node, "to");
        r.Require(node, "third");
        s.hasTo = r.Vector(node, "to", s.to);
        r.Vector(node, "third", s.third);
    }
}

}  // namespace

std::string LoadScene(const std::string& path, Scene& scene) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open scene " + path + "\n";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    StartCore();
    auto& host = hxsim::HostSimulator::Get();
    host.ClearPrints();
    auto* root = new KeyValues("scene");
    hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
    bool parsed = root->LoadFromBuffer(path.c_str(), buffer);
    Reader r;
    if (!parsed) r.errors = host.AllPrints();
    host.ClearPrints();

    scene = Scene{};
    scene.path = path;
    r.where = "scene";
    scene.title = r.Text(root, "title", "");
    scene.duration = r.Number(root, "duration", 0);
    if (KeyValues* p = hx::LookupKey(root, "picture")) {
        r.where = "picture";
        scene.pictureAt = r.Number(p, "at", -1);
        scene.width = static_cast<int>(r.Number(p, "width", scene.width));
        scene.height = static_cast<int>(r.Number(p, "height", scene.height));
        if (scene.width < 16 || scene.height < 16 || scene.width > 8192 || scene.height > 8192)
            r.Error("picture size must be 16 to 8192 pixels each way");
    }
    if (KeyValues* l = hx::LookupKey(root, "listener")) {
        r.where = "listener";
        r.Vector(l, "origin", scene.listenerOrigin);
        r.Vector(l, "forward", scene.listenerForward);
    }
    if (KeyValues* c = hx::LookupKey(root, "camera")) {
        r.where = "camera";
        scene.camera.view = r.Text(c, "view", "top");
        if (scene.camera.view != "top" && scene.camera.view != "perspective")
            r.Error("\"view\" is \"top\" or \"perspective\", not \"" + scene.camera.view + "\"");
        if (r.Vector(c, "centre", scene.camera.centre)) scene.camera.followListener = false;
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
        const std::string action = k->KeyName();
        r.where = "timeline/" + action + " (step " + std::to_string(number) + ")";
        Step s;
        if (!KindOf(action, s.kind)) {
            r.Error("unknown step; steps are play, stop, entity, move, listener, music, stopmusic, set, "
                    "box, sphere, line, arrow, triangle, mark, wait");
            continue;
        }
        if (s.kind == StepKind::Wait) {
            // "wait" "1.5", or "wait" { "for" "1.5" }
            double seconds = k->FirstChild() ? r.Number(k, "for", 0) : r.Number(k, nullptr, 0);
            if (seconds < 0) r.Error("cannot wait a negative time");
            cursor += std::max(0.0, seconds);
            continue;
        }
        s.at = r.Number(k, "at", cursor);
        if (s.at < 0) r.Error("\"at\" is before the start");
        cursor = s.at;
        s.hasOrigin = r.Vector(k, "origin", s.origin);
        s.entity = static_cast<int>(r.Number(k, "entity", 0));
        s.listener = r.Flag(k, "listener", false);
        switch (s.kind) {
            case StepKind::Play:
                r.Require(k, "sound");
                s.name = r.Text(k, "sound");
                s.client = r.Text(k, "side", "server") == "client";
                s.localVariant = r.Flag(k, "local", false);
                if (r.Has(k, "volume") || r.Has(k, "pitch")) {
                    s.overrides = true;
                    s.client = true;  // only the client honours overrides
                    s.volume = static_cast<float>(r.Number(k, "volume", 1.0));
                    s.pitch = static_cast<int>(r.Number(k, "pitch", 1));
                }
                if (!s.hasOrigin && s.entity == 0) r.Error("needs \"origin\" or \"entity\"");
                break;
            case StepKind::Stop:
                r.Require(k, "sound");
                r.Require(k, "entity");
                s.name = r.Text(k, "sound");
                s.client = r.Text(k, "side", "server") == "client";
                break;
            case StepKind::Entity:
                r.Require(k, "entity");
                r.Require(k, "origin");
                if (s.entity <= 0) r.Error("\"entity\" must be above 0");
                break;
            case StepKind::Move:
                r.Require(k, "to");
                s.hasTo = r.Vector(k, "to", s.to);
                s.over = r.Number(k, "over", 0);
                if (!s.listener && s.entity <= 0) r.Error("needs \"entity\" above 0 or \"listener\" \"1\"");
                break;
            case StepKind::Listener:
                s.hasTo = r.Vector(k, "forward", s.to);
                break;
            case StepKind::Music:
                r.Require(k, "name");
                s.name = r.Text(k, "name");
                s.loop = r.Flag(k, "loop", false);
                s.toListener = r.Flag(k, "at_listener", false);
                break;
            case StepKind::StopMusic:
                break;
            case StepKind::ConVar:
                r.Require(k, "name");
                r.Require(k, "value");
                s.name = r.Text(k, "name");
                s.value = static_cast<float>(r.Number(k, "value", 1));
                if (s.name != "volume" && s.name != "suitvolume")
                    r.Error("\"name\" is \"volume\" or \"suitvolume\", not \"" + s.name + "\"");
                break;
            case StepKind::Shape:
                s.name = action;
                ReadShape(r, k, s);
                if (!s.hasOrigin) r.Error("needs \"origin\"");
                break;
            case StepKind::Mark:
                s.name = r.Text(k, "shape", "sphere");
                if (s.name != "sphere" && s.name != "box") r.Error("\"shape\" is \"sphere\" or \"box\"");
                ReadShape(r, k, s);
                if (!s.listener && s.entity <= 0) r.Error("needs \"entity\" above 0 or \"listener\" \"1\"");
                break;
            case StepKind::Wait:
                break;
        }
        scene.steps.push_back(s);
    }
    root->Destroy();

    std::stable_sort(scene.steps.begin(), scene.steps.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    double end = cursor;
    for (const Step& s : scene.steps) {
        double stepEnd = s.at;
        if (s.kind == StepKind::Move || s.kind == StepKind::Shape || s.kind == StepKind::Mark) stepEnd += s.over;
        end = std::max(end, stepEnd);
    }
    if (scene.duration <= 0) scene.duration = end + 1.0;  // a second to let the last sounds ring out
    if (scene.duration > 3600) {
        r.where = "scene";
        r.Error("\"duration\" is over an hour");
    }
    return r.errors;
}

}  // namespace hxhost
