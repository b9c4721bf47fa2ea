// hxhost play: the library's server and client sides in one process, driven
// frame by frame through a scene, heard through OpenAL and seen through the
// overlay.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameModule.h"
#include "HostSimulator.h"
#include "Image.h"
#include "Offscreen.h"
#include "Options.h"
#include "Scene.h"
#include "Wav.h"
#include "audio/Device.h"
#include "audio/ReadBack.h"

namespace hxhost {
namespace {

namespace fs = std::filesystem;
constexpr int kFramesPerSecond = 60;
constexpr int kLocalPlayer = 1;  // the host simulator's local player entity

// The WAV path reaches the wave writer through OpenAL's configuration file,
// whose reader ends a value at a "#" (a comment) or a line end and trims
// blanks: such a path would name another file, so it is refused.
bool SafeForConfig(const std::string& path) {
    for (unsigned char c : path)
        if (c < 32 || c == 127 || c == '#') return false;
    return !path.empty() && path.back() != ' ';
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool MakeParent(const std::string& path, std::string& error) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) error = "cannot make folder " + parent.string() + ": " + ec.message();
    return !ec;
}

// Runs a program with arguments (no shell), quietly; true when it exited 0.
bool RunProgram(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, double t) {
    auto f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

Vector3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

// ---- camera: column-major 4x4 matrices for glLoadMatrixf ----

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalised(Vec3 v, Vec3 fallback) {
    float l = std::sqrt(Dot(v, v));
    return l > 1e-6f ? Vec3{v.x / l, v.y / l, v.z / l} : fallback;
}

Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = Normalised(Sub(target, eye), {0, 1, 0});
    Vec3 s = Normalised(Cross(f, up), {1, 0, 0});
    Vec3 u = Cross(s, f);
    Mat4 r;
    float* m = r.m;
    m[0] = s.x, m[4] = s.y, m[8] = s.z, m[12] = -Dot(s, eye);
    m[1] = u.x, m[5] = u.y, m[9] = u.z, m[13] = -Dot(u, eye);
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z, m[14] = Dot(f, eye);
    m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;
    return r;
}

Mat4 Ortho(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 r;
    r.m[0] = 1 / halfWidth;
    r.m[5] = 1 / halfHeight;
    r.m[10] = -2 / (farZ - nearZ);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Perspective(float fovDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / (nearZ - farZ);
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    r.m[15] = 0;
    return r;
}

// Sets up the view: the top view looks straight down with the listener's
// forward direction pointing up the picture, so the listener's left is the
// picture's left; the perspective view looks over the listener's shoulder.
void SetCamera(const Scene& scene, Vec3 listener, Vec3 forward) {
    const Camera& c = scene.camera;
    const float aspect = static_cast<float>(scene.width) / static_cast<float>(scene.height);
    Vec3 flat = Normalised({forward.x, forward.y, 0}, {0, 1, 0});
    Mat4 projection, view;
    if (c.view == "perspective") {
        Vec3 eye{listener.x - flat.x * c.back, listener.y - flat.y * c.back, listener.z + c.height};
        Vec3 target{listener.x + flat.x * c.back * 0.5f, listener.y + flat.y * c.back * 0.5f, listener.z};
        projection = Perspective(c.fov, aspect, 4.0f, 65536.0f);
        view = LookAt(eye, target, {0, 0, 1});
    } else {
        Vec3 centre = c.followListener ? listener : c.centre;
        projection = Ortho(c.size * 0.5f * aspect, c.size * 0.5f, 1.0f, 131072.0f);
        view = LookAt({centre.x, centre.y, centre.z + 65536.0f}, centre, flat);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);
}

// The ground grid and the listener, drawn by the host under the overlay.
void DrawWorld(const Scene& scene, Vec3 listener, Vec3 forward) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    const float step = 64.0f, extent = 4096.0f;
    const float cx = std::round(listener.x / step) * step, cy = std::round(listener.y / step) * step;
    glBegin(GL_LINES);
    for (float d = -extent; d <= extent; d += step) {
        const bool major = std::fmod(std::fabs(cx + d), step * 8) < 0.5f;
        glColor3f(major ? 0.22f : 0.13f, major ? 0.24f : 0.14f, major ? 0.30f : 0.18f);
        glVertex3f(cx + d, cy - extent, 0);
        glVertex3f(cx + d, cy + extent, 0);
    }
    for (float d = -extent; d <= extent; d += step) {
        const bool major = std::fmod(std::fabs(cy + d), step * 8) < 0.5f;
        glColor3f(major ? 0.22f : 0.13f, major ? 0.24f : 0.14f, major ? 0.30f : 0.18f);
        glVertex3f(cx - extent, cy + d, 0);
        glVertex3f(cx + extent, cy + d, 0);
    }
    glEnd();
    // The listener: an arrowhead pointing where it faces.
    Vec3 f = Normalised({forward.x, forward.y, 0}, {0, 1, 0});
    Vec3 side{f.y, -f.x, 0};  // the listener's right
    const float s = scene.camera.view == "top" ? scene.camera.size / 40.0f : 24.0f;
    glColor3f(0.3f, 1.0f, 0.45f);
    glBegin(GL_TRIANGLES);
    glVertex3f(listener.x + f.x * s, listener.y + f.y * s, listener.z);
    glVertex3f(listener.x - f.x * s * 0.6f + side.x * s * 0.6f, listener.y - f.y * s * 0.6f + side.y * s * 0.6f,
               listener.z);
    glVertex3f(listener.x - f.x * s * 0.6f - side.x * s * 0.6f, listener.y - f.y * s * 0.6f - side.y * s * 0.6f,
               listener.z);
    glEnd();
}

// ---- what OpenAL plays: the library's voices and music streams ----

struct VoiceWatch {
    struct Seen {
        bool playing = false;
        int offset = 0;
    };
    std::map<unsigned, Seen> seen;
    int started = 0;
    int current = 0;
    int peak = 0;
    double peakAt = 0;
    int peakMusic = 0;

    void Frame(double t) {
        int playing = 0, music = 0;
        for (const hx::audio::ProbedSource& source : hx::audio::ProbeSources()) {
            const hx::audio::SourceState& s = source.state;
            bool isPlaying = s.status == hx::audio::PlayStatus::Playing;
            Seen& before = seen[source.id];
            if (s.streaming) {
                if (isPlaying) ++music;
            } else if (isPlaying) {
                ++playing;
                // A voice is started anew either from a halt or, when it was
                // retaken between two frames, from a lower play position.
                if (!before.playing || (!s.looping && s.sampleOffset < before.offset)) ++started;
            }
            before.playing = isPlaying;
            before.offset = s.sampleOffset;
        }
        current = playing;
        if (playing > peak) {
            peak = playing;
            peakAt = t;
        }
        peakMusic = std::max(peakMusic, music);
    }
};

struct MoveState {
    bool begun = false, done = false;
    Vec3 from;
};

class Progress {
public:
    Progress(bool quiet, double total) : quiet_(quiet), total_(total), tty_(isatty(2)) {}
    void Show(double t, int voices, bool force = false) {
        if (quiet_) return;
        const double fraction = total_ > 0 ? std::min(1.0, t / total_) : 1.0;
        if (tty_) {
            auto now = std::chrono::steady_clock::now();
            if (!force && now - last_ < std::chrono::milliseconds(100)) return;
            last_ = now;
            const int width = 30, filled = static_cast<int>(fraction * width);
            std::fprintf(stderr, "\r  [%.*s%*s] %6.2f / %.2f s  voices %3d ", filled,
                         "##############################", width - filled, "", t, total_, voices);
            if (force) std::fputc('\n', stderr);
        } else {
            const int tenth = static_cast<int>(fraction * 10);
            if (tenth == lastTenth_) return;
            lastTenth_ = tenth;
            std::fprintf(stderr, "  %3d%%  %6.2f / %.2f s scene time, voices %d\n", tenth * 10, t, total_, voices);
        }
        std::fflush(stderr);
    }

private:
    bool quiet_;
    double total_;
    bool tty_;
    int lastTenth_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

std::string Db(double level) {
    char text[32];
    if (level <= 1e-9) return "silent";
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
    return text;
}

}  // namespace

int RunPlay(const PlayOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.game, ec)) {
        std::fprintf(stderr, "hxhost: game directory %s not found\n", options.game.c_str());
        return 2;
    }
    const std::string gameName = fs::path(Absolute(options.game)).filename().string();
    const std::string scenePath = options.scene.empty() ? (fs::path(options.game) / "scene.txt").string() : options.scene;
    if (!fs::is_regular_file(scenePath, ec)) {
        std::fprintf(stderr, "hxhost: scene %s not found%s\n", scenePath.c_str(),
                     options.scene.empty() ? " (give one with --scene FILE)" : "");
        return 2;
    }
    Scene scene;
    if (std::string errors = LoadScene(scenePath, scene); !errors.empty()) {
        std::fprintf(stderr, "hxhost: the scene %s has problems:\n%s", scenePath.c_str(), errors.c_str());
        return 2;
    }

    const std::string wavPath = options.live ? "" : Absolute(options.out.empty() ? "out/" + gameName + ".wav" : options.out);
    const std::string picturePath = options.picture.empty() ? "out/" + gameName + ".png" : options.picture;
    std::string error;
    if ((!wavPath.empty() && !MakeParent(wavPath, error)) || !MakeParent(picturePath, error)) {
        std::fprintf(stderr, "hxhost: %s\n", error.c_str());
        return 2;
    }

    // The audio device opens with the first audio object the library makes,
    // so the driver is chosen here, before the library is loaded.
    std::string configPath;
    if (!wavPath.empty()) {
        if (!SafeForConfig(wavPath)) {
            std::fprintf(stderr, "hxhost: the WAV path may not hold \"#\", control characters or a trailing blank: %s\n",
                         wavPath.c_str());
            return 2;
        }
        char name[] = "/tmp/hxhost-alsoft-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::fprintf(stderr, "hxhost: cannot make a temporary OpenAL configuration\n");
            return 1;
        }
        configPath = name;
        const std::string config =
            "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\nhrtf = false\noutput-limiter = false\n"
            "[wave]\nfile = " + wavPath + "\n";
        bool written = write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
        close(fd);
        if (!written) {
            std::fprintf(stderr, "hxhost: cannot write %s\n", configPath.c_str());
            unlink(configPath.c_str());
            return 1;
        }
        fs::remove(wavPath, ec);
        setenv("ALSOFT_CONF", configPath.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");  // it would override the configuration's driver
    }

    // Without a sound card every voice of the library would fail one by one:
    // say so once instead.
    if (options.live) {
        if (!hx::audio::CanOpenOutputDevice()) {
            std::fprintf(stderr, "hxhost: OpenAL cannot open a sound card; leave out --live to write a WAV file\n");
            return 1;
        }
    }

    // The overlay needs a current GL context for its Init.
    std::string glError;
    std::unique_ptr<OffscreenContext> gl = CreateOffscreenContext(scene.width, scene.height, glError);
    if (!gl) std::fprintf(stderr, "hxhost: no offscreen OpenGL (%s); the overlay is not drawn\n", glError.c_str());

    const std::string dir = ExecutableDirectory();
    auto& host = hxsim::HostSimulator::Get();
    host.Reset();
    host.SetGameDirectory(options.game);
    if (!host.LoadFileSystemModule(dir + "/filesystem_stdio.so"))
        std::fprintf(stderr, "hxhost: the host file system module did not load from %s\n", dir.c_str());

    hxsim::GameModule module;
    if (std::string loadError = module.Load(dir + "/hx_shared.so"); !loadError.empty()) {
        std::fprintf(stderr, "hxhost: %s\n", loadError.c_str());
        if (!configPath.empty()) unlink(configPath.c_str());
        return 1;
    }
    module.ConnectServer();
    module.ConnectClient();

    ISoundSystem* server = module.Server();
    ISoundSystem* client = module.Client();
    IDebugOverlay* overlay = module.Overlay();
    server->Init();
    server->RegisterMessages();
    server->PrecacheSoundEvent();
    for (const auto& s : scene.scripts) server->AddScript(s.c_str());
    server->LoadScripts(false);
    client->HUD_Init();
    for (const auto& s : scene.scripts) client->AddScript(s.c_str());
    client->LoadScripts(false);
    if (gl) overlay->Init();

    const int frames = static_cast<int>(std::ceil(scene.duration * kFramesPerSecond));
    if (!options.quiet)
        std::fprintf(stderr, "hxhost: playing %s (%s), %.2f s, %d frames%s\n", scenePath.c_str(),
                     scene.title.empty() ? gameName.c_str() : scene.title.c_str(), scene.duration, frames,
                     wavPath.empty() ? " on the sound card" : "");

    Vec3 listener = scene.listenerOrigin, forward = scene.listenerForward;
    host.SetEntity(kLocalPlayer, listener.x, listener.y, listener.z);
    std::map<int, Vec3> entities;
    std::vector<MoveState> moves(scene.steps.size());
    std::size_t nextStep = 0;
    VoiceWatch voices;
    Progress progress(options.quiet, scene.duration);
    Image picture;
    double pictureTime = -1;
    int playRequests = 0, stopRequests = 0;
    std::vector<double> stepTimes;

    const double audioOffset = wavPath.empty() ? -1 : WavSecondsWritten(wavPath);
    const auto start = std::chrono::steady_clock::now();
    double worstLag = 0;

    auto positionOf = [&](int entity) -> Vec3 {
        if (entity == kLocalPlayer) return listener;
        auto it = entities.find(entity);
        return it == entities.end() ? Vec3{} : it->second;
    };
    auto placeEntity = [&](int entity, Vec3 p) {
        if (entity == kLocalPlayer) {
            listener = p;
        } else {
            entities[entity] = p;
        }
        host.SetEntityOrigin(entity, p.x, p.y, p.z);
    };

    for (int frame = 0; frame <= frames; ++frame) {
        const double t = static_cast<double>(frame) / kFramesPerSecond;
        host.SetTime(static_cast<float>(t));

        // Steps due by this frame, in order.
        for (; nextStep < scene.steps.size() && scene.steps[nextStep].at <= t + 1e-9; ++nextStep) {
            const Step& s = scene.steps[nextStep];
            if (stepTimes.empty() || stepTimes.back() != s.at) stepTimes.push_back(s.at);
            Vec3 at = s.hasOrigin ? s.origin : (s.entity ? positionOf(s.entity) : listener);
            switch (s.kind) {
                case StepKind::Play:
                    ++playRequests;
                    if (s.localVariant) client->UseLocalVariant();
                    if (s.overrides)
                        client->PlaySoundWithOverrides(s.name.c_str(), at.x, at.y, at.z, s.volume, s.pitch, s.entity);
                    else if (s.client)
                        client->PlaySound(s.name.c_str(), at.x, at.y, at.z, s.entity, false);
                    else
                        server->PlaySound(s.name.c_str(), at.x, at.y, at.z, s.entity, false);
                    break;
                case StepKind::Stop:
                    ++stopRequests;
                    (s.client ? client : server)->StopSound(s.name.c_str(), s.entity);
                    break;
                case StepKind::Entity:
                    placeEntity(s.entity, s.origin);
                    break;
                case StepKind::Listener:
                    if (s.hasOrigin) placeEntity(kLocalPlayer, s.origin);
                    if (s.hasTo) forward = s.to;
                    break;
                case StepKind::Music:
                    if (s.toListener)
                        server->PlayMusicTo(listener.x, listener.y, listener.z, s.name.c_str(), s.loop);
                    else
                        server->PlayMusic(s.name.c_str(), s.loop);
                    break;
                case StepKind::StopMusic:
                    server->StopMusic();
                    break;
                case StepKind::ConVar:
                    host.SetConVar(s.name, s.value);
                    break;
                case StepKind::Shape: {
                    const auto d = static_cast<float>(s.over);
                    const unsigned* c = s.rgba;
                    if (s.name == "box")
                        overlay->AddBox(V(s.origin), V(s.mins), V(s.maxs), V(s.angles), c[0], c[1], c[2], c[3], d,
                                        s.wireframe);
                    else if (s.name == "sphere")
                        overlay->AddSphere(V(s.origin), s.value, s.slices, s.stacks, c[0], c[1], c[2], c[3], d,
                                           s.wireframe);
                    else if (s.name == "line")
                        overlay->AddLine(V(s.origin), V(s.to), c[0], c[1], c[2], c[3], d);
                    else if (s.name == "arrow")
                        overlay->AddArrow(V(s.origin), V(s.to), s.value, V(s.normal), c[0], c[1], c[2], c[3], d);
                    else if (s.name == "triangle")
                        overlay->AddTriangle(V(s.origin), V(s.to), V(s.third), c[0], c[1], c[2], c[3], d);
                    break;
                }
                case StepKind::Move:
                case StepKind::Mark:
                case StepKind::Wait:
                    break;  // handled every frame below
            }
        }

        // Moves and marks that run over time.
        for (std::size_t i = 0; i < nextStep; ++i) {
            const Step& s = scene.steps[i];
            if (s.kind == StepKind::Move && !moves[i].done) {
                const int who = s.listener ? kLocalPlayer : s.entity;
                if (!moves[i].begun) {
                    moves[i].begun = true;
                    moves[i].from = positionOf(who);
                }
                const double u = s.over > 0 ? (t - s.at) / s.over : 1.0;
                placeEntity(who, Lerp(moves[i].from, s.to, u));
                moves[i].done = u >= 1.0;
            } else if (s.kind == StepKind::Mark && t <= s.at + s.over) {
                const Vec3 p = s.listener ? listener : positionOf(s.entity);
                const unsigned* c = s.rgba;
                // Drawn once at the next Draw: re-added each frame where the entity now is.
                if (s.name == "box")
                    overlay->AddBox(V(p), V(s.mins), V(s.maxs), V(s.angles), c[0], c[1], c[2], c[3], 0.0f, s.wireframe);
                else
                    overlay->AddSphere(V(p), s.value, s.slices, s.stacks, c[0], c[1], c[2], c[3], 0.0f, s.wireframe);
            }
        }

        host.Pump();
        client->Update(listener.x, listener.y, listener.z, forward.x, forward.y, forward.z, 0, 0, 0, kLocalPlayer);

        if (gl) {
            glViewport(0, 0, scene.width, scene.height);
            glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SetCamera(scene, listener, forward);
            DrawWorld(scene, listener, forward);
            glEnable(GL_BLEND);  // the overlay picks the blend function, the caller turns it on
            overlay->Draw();
            // The chosen frame, or the last one (also when the chosen time lies beyond the end).
            const bool chosen = scene.pictureAt >= 0 && t + 1e-9 >= scene.pictureAt;
            if (pictureTime < 0 && (chosen || frame == frames)) {
                picture.width = gl->Width();
                picture.height = gl->Height();
                picture.rgba = gl->ReadPixels();
                pictureTime = t;
            }
        }

        voices.Frame(t);
        progress.Show(t, voices.current);

        // Real-time pacing: the wave writer records as time passes.
        const auto due = start + std::chrono::microseconds(static_cast<long long>((frame + 1) * 1e6 / kFramesPerSecond));
        const auto now = std::chrono::steady_clock::now();
        if (now < due)
            std::this_thread::sleep_until(due);
        else
            worstLag = std::max(worstLag, std::chrono::duration<double>(now - due).count());
    }
    progress.Show(scene.duration, voices.current, true);

    // What the host saw, before the library goes.
    const std::string consoleLog = host.AllPrints();
    std::map<std::string, int> messagesByName;
    for (const auto& m : host.SentMessages()) ++messagesByName[m.name.empty() ? "?" : m.name];
    const std::size_t messageCount = host.SentMessages().size();
    const std::uint64_t bytes = host.BytesSent();
    const std::size_t events = host.Playbacks().size();

    // Unloading destroys every audio object, which closes the device and so
    // completes the WAV file's header.
    module.Unload();
    if (!configPath.empty()) unlink(configPath.c_str());
    const std::string backend = gl ? gl->Backend() : "";
    gl.reset();

    std::string pictureNote;
    if (!picture.rgba.empty()) {
        std::string e = WritePng(picturePath, picture);
        pictureNote = e.empty() ? Absolute(picturePath) : "not written: " + e;
    } else {
        pictureNote = "not drawn (no OpenGL)";
    }

    // Music tracks, as the client reported them.
    std::vector<std::string> tracks;
    const std::string tag = "Playing music ";
    for (std::size_t p = consoleLog.find(tag); p != std::string::npos; p = consoleLog.find(tag, p + 1)) {
        std::size_t end = consoleLog.find('\n', p);
        tracks.push_back(consoleLog.substr(p + tag.size(), end == std::string::npos ? std::string::npos : end - p - tag.size()));
    }

    std::printf("\nhxhost play: %s\n", scene.title.empty() ? gameName.c_str() : scene.title.c_str());
    std::printf("  game                %s\n", Absolute(options.game).c_str());
    std::printf("  scene               %s (%.2f s, %d frames at %d per second)\n", scenePath.c_str(), scene.duration,
                frames + 1, kFramesPerSecond);
    std::printf("  sounds started      %d (%d play requests, %d stop requests)\n", voices.started, playRequests,
                stopRequests);
    std::printf("  peak voices         %d at %.2f s (music streams at once: %d)\n", voices.peak, voices.peakAt,
                voices.peakMusic);
    std::printf("  events sent         %zu\n", events);
    std::printf("  messages sent       %zu, %llu bytes", messageCount, static_cast<unsigned long long>(bytes));
    for (const auto& [name, count] : messagesByName) std::printf("%s %s %d", name == messagesByName.begin()->first ? ":" : ",", name.c_str(), count);
    std::printf("\n");
    if (tracks.empty()) std::printf("  music tracks used   none\n");
    for (std::size_t i = 0; i < tracks.size(); ++i)
        std::printf("  %-20s%s\n", i == 0 ? "music tracks used" : "", tracks[i].c_str());
    if (worstLag > 0.2)
        std::printf("  timing              fell behind real time by up to %.2f s\n", worstLag);

    int status = 0;
    if (!wavPath.empty()) {
        WavData wav;
        if (std::string e = ReadWav(wavPath, wav); !e.empty()) {
            std::printf("  audio               %s\n", e.c_str());
            status = 1;
        } else {
            std::printf("  audio               %s\n", wavPath.c_str());
            std::printf("                      %.2f s, %d Hz, %d channels%s; scene starts at %.3f s\n", wav.Seconds(),
                        wav.sampleRate, wav.channels, wav.sizesFilledIn ? "" : " (header sizes not filled in)",
                        audioOffset < 0 ? 0.0 : audioOffset);
            std::printf("                      peak left %s, right %s\n", Db(wav.Peak(0, 0, wav.Seconds())).c_str(),
                        Db(wav.Peak(1, 0, wav.Seconds())).c_str());
            std::vector<double> markers;
            for (double s : stepTimes) markers.push_back(s + std::max(0.0, audioOffset));
            const std::string wavePicture = wavPath + ".png";
            std::string e2 = WritePng(wavePicture, DrawWaveform(wav, 1200, 160, markers));
            std::printf("  audio picture       %s\n", e2.empty() ? wavePicture.c_str() : e2.c_str());
            const std::string spectrogram = fs::path(wavPath).replace_extension(".spectrogram.png").string();
            if (RunProgram({"sox", wavPath, "-n", "spectrogram", "-x", "1200", "-y", "257", "-t",
                            scene.title.empty() ? gameName : scene.title, "-o", spectrogram}))
                std::printf("  spectrogram         %s\n", spectrogram.c_str());
        }
    }
    std::printf("  picture             %s", pictureNote.c_str());
    if (pictureTime >= 0)
        std::printf(" (%dx%d, frame at %.2f s, %s view, drawn with %s)", picture.width, picture.height,
                    pictureTime, scene.camera.view.c_str(), backend.c_str());
    // The log as printed, without its empty lines.
    std::printf("\n\nhost console log:\n");
    for (std::size_t p = 0; p < consoleLog.size();) {
        std::size_t end = consoleLog.find('\n', p);
        if (end == std::string::npos) end = consoleLog.size();
        if (end > p) std::printf("  %s\n", consoleLog.substr(p, end - p).c_str());
        p = end + 1;
    }
    return status;
}

}  // namespace hxhost
