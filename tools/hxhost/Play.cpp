// hxhost play: the library's server and client sides in one process, driven
// frame by frame through a scene, heard through OpenAL and seen through the
// overlay.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AudioRig.h"
#include "Camera.h"
#include "GameSession.h"
#include "HostSimulator.h"
#include "Image.h"
#include "OffscreenGl.h"
#include "Options.h"
#include "Outputs.h"
#include "PathText.h"
#include "PlayReport.h"
#include "Scene.h"
#include "ScenePlayer.h"
#include "System.h"
#include "WavFile.h"
#include "Waveform.h"
#include "audio/ReadBack.h"

namespace hxhost {
namespace {

namespace fs = std::filesystem;
constexpr int kFramesPerSecond = 60;
constexpr int kInterruptedExit = 130;  // as shells report a run ended by Ctrl-C

volatile sig_atomic_t g_stopSignal = 0;  // set by SIGINT or SIGTERM: the frame loop ends

void OnStopSignal(int signal) { g_stopSignal = signal; }

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(PathOf(path), ec);
    return ec ? path : TextOf(p.lexically_normal());
}

// Clips the library could not load, as its console reported them.
std::vector<std::string> FailedClips(const std::string& consoleLog) {
    std::vector<std::string> problems;
    const std::string tag = "Failed to load: ";
    for (std::size_t p = consoleLog.find(tag); p != std::string::npos; p = consoleLog.find(tag, p + 1)) {
        const std::size_t end = consoleLog.find('\n', p);
        const std::string path =
            consoleLog.substr(p + tag.size(), end == std::string::npos ? std::string::npos : end - p - tag.size());
        const std::string problem = "clips: " + path + " did not load (see the console log)";
        if (std::find(problems.begin(), problems.end(), problem) == problems.end()) problems.push_back(problem);
    }
    return problems;
}

// Music tracks, as the client reported them.
std::vector<std::string> MusicTracks(const std::string& consoleLog) {
    std::vector<std::string> tracks;
    const std::string tag = "Playing music ";
    for (std::size_t p = consoleLog.find(tag); p != std::string::npos; p = consoleLog.find(tag, p + 1)) {
        std::size_t end = consoleLog.find('\n', p);
        tracks.push_back(
            consoleLog.substr(p + tag.size(), end == std::string::npos ? std::string::npos : end - p - tag.size()));
    }
    return tracks;
}

struct Outputs {
    std::string wav, wavPicture, spectrogram, picture;
};

// Every file the run will write, checked before anything renders.
std::string CheckOutputs(const Outputs& o) {
    const std::pair<std::string, const char*> files[] = {
        {o.wav, "WAV file"}, {o.wavPicture, "waveform picture"}, {o.spectrogram, "spectrogram"}, {o.picture, "picture"}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const auto& [path, what] = files[i];
        if (path.empty()) continue;
        // One file for two outputs: the second would overwrite the first.
        for (std::size_t j = 0; j < i; ++j)
            if (!files[j].first.empty() && Absolute(files[j].first) == Absolute(path))
                return std::string("the ") + files[j].second + " and the " + what + " would both be " + path;
        if (std::string error = CheckOutput(path, what); !error.empty()) return error;
    }
    return "";
}

constexpr const char* kNoSox = "sox is not on the search path";

bool IsPng(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    char head[8] = {};
    return in.read(head, sizeof head) && std::string_view(head, sizeof head) == "\x89PNG\r\n\x1a\n";
}

// sox's spectrogram of the WAV; empty when written, else why not. What a
// failed sox leaves (an empty or partial file) is removed, never shown as a picture.
std::string WriteSpectrogram(const Outputs& o, const std::string& title) {
    const RunResult run =
        RunQuietly({"sox", o.wav, "-n", "spectrogram", "-x", "1200", "-y", "257", "-t", title, "-o", o.spectrogram});
    if (!run.started) return kNoSox;
    if (run.exitStatus == 0 && IsPng(o.spectrogram)) return "";
    std::error_code ec;
    fs::remove(PathOf(o.spectrogram), ec);
    return run.exitStatus != 0 ? "sox failed (exit status " + std::to_string(run.exitStatus) + ")"
                               : "sox wrote no PNG picture";
}

// The lines about the WAV file and its pictures, and the problems met on the
// way; false when it is unreadable.
bool DescribeAudio(const Outputs& o, double sceneOffset, const std::vector<double>& stepTimes,
                   const std::string& title, std::vector<std::string>& lines, std::vector<std::string>& problems) {
    auto line = [&](const char* label, const std::string& text) {
        char head[32];
        std::snprintf(head, sizeof head, "%-20s", label);
        lines.push_back(head + text);
    };
    hxtool::WavData wav;
    if (std::string e = hxtool::ReadWav(o.wav, wav); !e.empty()) {
        line("audio", e);
        return false;
    }
    char text[200];
    line("audio", o.wav);
    std::snprintf(text, sizeof text, "%.2f s, %d Hz, %d channels%s; scene starts at %.3f s", wav.Seconds(),
                  wav.sampleRate, wav.channels, wav.sizesFilledIn ? "" : " (header sizes not filled in)",
                  sceneOffset < 0 ? 0.0 : sceneOffset);
    line("", text);
    line("", "peak left " + Db(wav.Peak(0, 0, wav.Seconds())) + ", right " + Db(wav.Peak(1, 0, wav.Seconds())));
    std::vector<double> markers;
    for (double s : stepTimes) markers.push_back(s + std::max(0.0, sceneOffset));
    const std::string e = WritePng(o.wavPicture, DrawWaveform(wav, 1200, 160, markers));
    line("audio picture", e.empty() ? o.wavPicture : "not written: " + e);
    if (std::string failure = WriteSpectrogram(o, title); failure.empty()) {
        line("spectrogram", o.spectrogram);
    } else if (failure == kNoSox) {
        line("spectrogram", "not made: " + failure);
    } else {
        line("spectrogram", "not written: " + failure);
        problems.push_back("spectrogram: " + failure);
    }
    return e.empty();
}

// What a run is asked to do, checked before anything starts.
struct RunPlan {
    Scene scene;
    std::string scenePath, gameName, title;
    AudioPath audioPath = AudioPath::Rendered;
    Outputs outputs;
};

// 0 when the plan holds, otherwise the exit status (the reason printed).
int Plan(const PlayOptions& options, RunPlan& plan) {
    std::error_code ec;
    if (!fs::is_directory(PathOf(options.game), ec)) {
        std::fprintf(stderr, "hxhost: game directory %s not found\n", options.game.c_str());
        return 2;
    }
    plan.gameName = TextOf(PathOf(Absolute(options.game)).filename());
    plan.scenePath = options.scene.empty() ? TextOf(PathOf(options.game) / "scene.txt") : options.scene;
    if (fs::is_directory(PathOf(plan.scenePath), ec)) {
        std::fprintf(stderr, "hxhost: scene %s is a directory, not a scene file\n", plan.scenePath.c_str());
        return 2;
    }
    if (!fs::exists(PathOf(plan.scenePath), ec)) {
        std::fprintf(stderr, "hxhost: scene %s not found%s\n", plan.scenePath.c_str(),
                     options.scene.empty() ? " (give one with --scene FILE)" : "");
        return 2;
    }
    if (!fs::is_regular_file(PathOf(plan.scenePath), ec)) {
        std::fprintf(stderr, "hxhost: scene %s is not a regular file\n", plan.scenePath.c_str());
        return 2;
    }
    if (std::string errors = LoadScene(plan.scenePath, plan.scene); !errors.empty()) {
        std::fprintf(stderr, "hxhost: the scene %s has problems:\n%s", plan.scenePath.c_str(), errors.c_str());
        return 2;
    }
    plan.title = plan.scene.title.empty() ? plan.gameName : plan.scene.title;
    plan.audioPath = options.live ? AudioPath::Live : options.realtime ? AudioPath::Realtime : AudioPath::Rendered;
    if (plan.audioPath == AudioPath::Realtime && !kUnloadTearsDown) {
        // The wave writer completes its file when the device closes, at the unload.
        std::fprintf(stderr, "hxhost: --realtime needs the library torn down at its unload, which this system does "
                             "only when the process ends; leave it out to render the WAV\n");
        return 2;
    }
    Outputs& o = plan.outputs;
    if (plan.audioPath != AudioPath::Live) {
        o.wav = Absolute(options.out.empty() ? "out/" + plan.gameName + ".wav" : options.out);
        o.wavPicture = o.wav + ".png";
        o.spectrogram = TextOf(PathOf(o.wav).replace_extension(".spectrogram.png"));
    }
    o.picture = options.picture.empty() ? "out/" + plan.gameName + ".png" : options.picture;
    if (std::string error = CheckOutputs(o); !error.empty()) {
        std::fprintf(stderr, "hxhost: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

// The library as a game brings it up: the server to Init, messages and the
// sound event, then both sides' scripts and the overlay. Empty on success.
std::string StartLibrary(const std::string& game, const Scene& scene, bool overlay, AudioRig& audio,
                         hxsim::GameSession& session) {
    const std::string dir = ExecutableDirectory();
    if (std::string error = session.Start(
            {game, dir + "/" + kFileSystemModuleFile, dir + "/" + kLibraryFile, hxsim::SessionStage::kServerReady});
        !error.empty())
        return error;
    if (std::string error = audio.LibraryLoaded(); !error.empty()) return error;
    for (const auto& s : scene.scripts) session.Server()->AddScript(s.c_str());
    session.Server()->LoadScripts(false);
    session.Client()->HUD_Init();
    for (const auto& s : scene.scripts) session.Client()->AddScript(s.c_str());
    session.Client()->LoadScripts(false);
    if (overlay) session.Overlay()->Init();
    return "";
}

struct Picture {
    Image image;
    double time = -1;  // scene time of the frame kept; -1 until one is
};

// The frame that becomes the picture: the first at or after the chosen time,
// or the last one (also when the chosen time lies beyond the end).
int PictureFrame(const Scene& scene, int frames) {
    if (scene.pictureAt < 0) return frames - 1;
    for (int frame = 0; frame < frames; ++frame)
        if (static_cast<double>(frame) / kFramesPerSecond + 1e-9 >= scene.pictureAt) return frame;
    return frames - 1;
}

// The frame as the camera sees it: the world, then the overlay. Only the
// picture's frame is drawn at its size and read back; the others go to a
// single pixel, since the overlay is drawn (and its items age) every frame
// but only one frame is kept, and filling the picture is most of the cost.
void DrawFrame(const Scene& scene, const ScenePlayer& player, IDebugOverlay& overlay, hxtool::OffscreenGl& gl,
               double t, bool keep, Picture& picture) {
    glViewport(0, 0, keep ? scene.width : 1, keep ? scene.height : 1);
    glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetCamera(scene, player.Listener(), player.Forward());
    if (keep) DrawWorld(scene, player.Listener(), player.Forward());
    glEnable(GL_BLEND);  // the overlay picks the blend function, the caller turns it on
    overlay.Draw();
    if (keep) {
        picture.image.width = gl.Width();
        picture.image.height = gl.Height();
        picture.image.rgba = gl.ReadPixels();
        picture.time = t;
    }
}

struct FramesPlayed {
    int played = 0;
    std::string stopped;     // why the run ended early
    std::string writeError;  // the write failure that ended it
    double wallSeconds = 0;
};

struct FrameLoop {
    const Scene& scene;
    int frames;
    ScenePlayer& player;
    AudioRig& audio;
    IDebugOverlay& overlay;
    hxtool::OffscreenGl* gl;
    VoiceWatch& voices;
    Progress& progress;
    Picture& picture;
    std::vector<std::string>& problems;
    bool mixesAtFrameEnds;  // rendered: audio is mixed only as each frame ends

    FramesPlayed Run() {
        FramesPlayed r;
        audio.SceneStarts();
        const auto start = std::chrono::steady_clock::now();
        std::vector<hx::audio::ProbedSource> sources = hx::audio::ProbeSources();
        const int pictureFrame = PictureFrame(scene, frames);
        for (int frame = 0; frame < frames; ++frame) {
            if (g_stopSignal) {
                r.stopped = g_stopSignal == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)";
                break;
            }
            const double t = static_cast<double>(frame) / kFramesPerSecond;
            player.Frame(t);
            for (const Step* music : player.MusicStarted())
                if (!audio.AwaitMusicStart(sources))
                    problems.push_back(music->where + ": the music \"" + std::get<MusicStep>(music->action).name +
                                       "\" did not start (see the console log)");
            if (gl) DrawFrame(scene, player, overlay, *gl, t, frame == pictureFrame, picture);
            sources = hx::audio::ProbeSources();
            const int startedBefore = voices.Started();
            voices.Frame(t, sources);
            // Plays of this frame the library took, none of which started a
            // voice. Only where nothing mixes between frames: in real time a
            // clip shorter than a mixing period may end before it is seen.
            if (mixesAtFrameEnds && voices.Started() == startedBefore)
                for (const Step* play : player.PlaysRun())
                    player.AddProblem(play->where + ": the sound \"" + std::get<PlayStep>(play->action).sound +
                                      "\" started no voice (see the console log)");
            r.writeError = audio.EndFrame(frame, kFramesPerSecond, sources);
            r.played = frame + 1;
            progress.Show(frame, t, voices.Current());
            if (!r.writeError.empty()) {
                r.stopped = "the audio could not be written";
                break;
            }
        }
        progress.Show(r.played - 1, (r.played - 1.0) / kFramesPerSecond, voices.Current(), true);
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return r;
    }
};

// What the host saw, read before the library goes.
void ReadHost(const hxsim::HostSimulator& host, PlaySummary& summary) {
    summary.consoleLog = host.AllPrints();
    summary.consolePrints = host.PrintsInOrder();
    for (const auto& m : host.SentMessages()) ++summary.messagesByName[m.name.empty() ? "?" : m.name];
    summary.messages = host.SentMessages().size();
    summary.bytes = host.BytesSent();
    summary.events = host.Playbacks().size();
    summary.tracks = MusicTracks(summary.consoleLog);
}

// Writes the kept frame; false when it could not be written.
bool WritePicture(const RunPlan& plan, const Picture& picture, const std::string& backend, bool stoppedEarly,
                  std::string& note) {
    if (picture.image.rgba.empty()) {
        note = backend.empty() ? "not drawn (no OpenGL)" : stoppedEarly ? "not drawn (the run stopped before its frame)" : "not drawn";
        return true;
    }
    if (std::string e = WritePng(plan.outputs.picture, picture.image); !e.empty()) {
        note = "not written: " + e;
        return false;
    }
    char details[200];
    std::snprintf(details, sizeof details, " (%dx%d, frame at %.2f s, %s view, drawn with %s)", picture.image.width,
                  picture.image.height, picture.time, CameraViewName(plan.scene.camera.view), backend.c_str());
    note = Absolute(plan.outputs.picture) + details;
    return true;
}

}  // namespace

int RunPlay(const PlayOptions& options) {
    // Ctrl-C and SIGTERM end the timeline; the run then closes its audio and
    // reports as at its end.
    CatchStopSignals(OnStopSignal);
    RunPlan plan;
    if (int status = Plan(options, plan); status != 0) return status;
    const Scene& scene = plan.scene;

    std::string error;
    std::unique_ptr<AudioRig> audio = AudioRig::Create(plan.audioPath, plan.outputs.wav, error);
    if (!audio) {
        std::fprintf(stderr, "hxhost: %s\n", error.c_str());
        return plan.audioPath == AudioPath::Realtime ? 2 : 1;
    }
    // The overlay needs a current GL context for its Init.
    auto gl = std::make_unique<hxtool::OffscreenGl>(scene.width, scene.height);
    if (!gl->Error().empty()) {
        std::fprintf(stderr, "hxhost: no offscreen OpenGL (%s); the overlay is not drawn\n", gl->Error().c_str());
        gl.reset();
    }
    std::vector<std::string> problems;
    std::error_code ec;
    for (const auto& s : scene.scripts)
        if (!fs::is_regular_file(PathOf(options.game) / PathOf(s), ec))
            problems.push_back("scripts: the added script \"" + s + "\" is not in the game directory");

    hxsim::GameSession session;
    if (std::string startError = StartLibrary(options.game, scene, gl != nullptr, *audio, session); !startError.empty()) {
        std::fprintf(stderr, "hxhost: %s\n", startError.c_str());
        return 1;
    }
    // Frames 0 to the last, both included: the last one shows the scene's end.
    const int frames = static_cast<int>(std::ceil(scene.duration * kFramesPerSecond)) + 1;
    if (!options.quiet)
        std::fprintf(stderr, "hxhost: playing %s (%s), %.2f s, %d frames, audio %s\n", plan.scenePath.c_str(),
                     plan.title.c_str(), scene.duration, frames, audio->Name());

    ScenePlayer player(scene, *session.Server(), *session.Client(), *session.Overlay(), session.Host());
    VoiceWatch voices;
    Progress progress(options.quiet, scene.duration, frames);
    Picture picture;
    const FramesPlayed run =
        FrameLoop{scene,    frames,   player,  *audio,   *session.Overlay(),
                  gl.get(), voices, progress, picture, problems, plan.audioPath == AudioPath::Rendered}
            .Run();

    PlaySummary summary;
    ReadHost(session.Host(), summary);
    // Unloading destroys every audio object, which closes the device and so
    // completes the wave writer's header (rendered WAVs are hxhost's own).
    session.Stop();
    std::string writeError = run.writeError;
    // After a write failure, Finish says what became of the WAV.
    if (std::string e = audio->Finish(); !e.empty()) writeError = writeError.empty() ? e : writeError + e;
    const std::string backend = gl ? gl->Backend() : "";
    gl.reset();

    int status = 0;
    if (!writeError.empty()) {
        std::fprintf(stderr, "hxhost: %s\n", writeError.c_str());
        status = 1;
    }
    if (!WritePicture(plan, picture, backend, !run.stopped.empty(), summary.picture)) status = 1;
    summary.title = plan.title;
    summary.game = Absolute(options.game);
    summary.scenePath = plan.scenePath;
    summary.duration = scene.duration;
    summary.framesPlayed = run.played;
    summary.framesInScene = frames;
    summary.framesPerSecond = kFramesPerSecond;
    summary.playRequests = player.PlayRequests();
    summary.stopRequests = player.StopRequests();
    summary.voices = &voices;
    summary.audioPath = audio->Name();
    summary.worstLag = audio->WorstLag();
    summary.streamWaits = audio->StreamWaits();
    summary.streamWaitSeconds = audio->StreamWaitSeconds();
    summary.wallSeconds = run.wallSeconds;
    summary.stopped = run.stopped;
    if (!plan.outputs.wav.empty() && writeError.empty() &&
        !DescribeAudio(plan.outputs, audio->SceneOffset(), player.StepTimes(), plan.title, summary.audio, problems))
        status = 1;
    problems.insert(problems.end(), scene.runProblems.begin(), scene.runProblems.end());
    const std::vector<std::string> clips = FailedClips(summary.consoleLog);
    problems.insert(problems.end(), clips.begin(), clips.end());
    problems.insert(problems.end(), player.Problems().begin(), player.Problems().end());
    summary.problems = problems;
    summary.warnings = scene.warnings;
    summary.warnings.insert(summary.warnings.end(), player.Warnings().begin(), player.Warnings().end());
    PrintSummary(summary);
    if (g_stopSignal) return kInterruptedExit;
    if (status == 0 && !problems.empty()) status = 1;
    return status;
}

}  // namespace hxhost
