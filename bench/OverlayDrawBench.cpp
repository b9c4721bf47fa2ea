// Draw with 10,000 live items of mixed kinds, against the floor: a plain
// immediate-mode loop that emits the very same batches, colors and vertices
// (recorded once from the overlay's own shapes), in the same context and run.
// The context is the tools' offscreen one: without a display, Mesa's
// surfaceless EGL, so none is needed.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchRatio.h"
#include "OffscreenGl.h"
#include "overlay/DebugOverlay.h"
#include "overlay/OverlayShapes.h"

namespace {

constexpr int kItems = 10000;
constexpr int kTarget = 64;  // framebuffer edge in pixels

// The shared offscreen context (a pbuffer of kTarget pixels each way) with
// a view onto the items' area.
class BenchContext {
public:
    BenchContext() : m_gl(kTarget, kTarget) {
        if (!m_gl.Error().empty()) return;
        glViewport(0, 0, kTarget, kTarget);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-60, 60, -60, 60, -60, 60);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
    }
    // Null when the context is current.
    const char* Failure() const { return m_gl.Error().empty() ? nullptr : m_gl.Error().c_str(); }

private:
    hxtool::OffscreenGl m_gl;
};

BenchContext& Context() {
    static BenchContext context;
    return context;
}

const Vector3 kMesh[12] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                           {0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};

// Mixed kinds spread over the view, every one living far longer than the run.
void Fill(IDebugOverlay& overlay) {
    constexpr float kLong = 1e6f;
    for (int i = 0; i < kItems; ++i) {
        const float x = static_cast<float>(i % 100) - 50, y = static_cast<float>(i / 100) - 50;
        const Vector3 at{x, y, 0};
        const unsigned c = static_cast<unsigned>(i * 37 % 256);
        switch (i % 7) {
            case 0:
                overlay.AddBox(at, {-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}, {10, 20, 30}, c, 64, 200, 128,
                               kLong, i % 2 == 0);
                break;
            case 1: overlay.AddSphere(at, 0.4f, 6, 4, 30, c, 90, 255, kLong, i % 3 == 0); break;
            case 2: overlay.AddLine(at, {x + 1, y + 1, 0}, c, c, 0, 255, kLong); break;
            case 3: overlay.AddTriangle(at, {x + 1, y, 0}, {x, y + 1, 0}, 0, c, c, 255, kLong); break;
            case 4: overlay.AddMesh(at, {0, 45, 0}, kMesh, 12, c, 0, c, 255, kLong); break;
            case 5: {
                const float v0 = 1, v1 = 2;
                overlay.AddTwoPointItem(at, {x + 1, y, 0}, v0, v1, 255, 255, 255, 255, kLong, false);
                break;
            }
            default: overlay.AddArrow(at, {x + 1, y, 0}, 0.2f, {0, 0, 1}, c, 128, 255, 255, kLong); break;
        }
    }
}

// The same items as plain batches, recorded through the overlay's shapes.
struct Batch {
    GLenum mode;
    int colorSize;  // 3 or 4 components, 0 for none
    bool wireframe;  // polygon mode GL_LINE for this batch
    float color[4];
    std::vector<float> vertices;
};

// Colors set before a batch begins (lines) count as that batch's color.
struct Recorder {
    std::vector<Batch>* batches;
    Batch* open = nullptr;
    float pendingColor[4] = {0, 0, 0, 1};
    int pendingSize = 0;
    void Begin(hx::OverlayBatch batch) {
        const GLenum mode = batch == hx::OverlayBatch::kTriangles       ? GL_TRIANGLES
                            : batch == hx::OverlayBatch::kTriangleStrip ? GL_TRIANGLE_STRIP
                                                                        : GL_LINES;
        batches->push_back({mode, pendingSize, lines,
                            {pendingColor[0], pendingColor[1], pendingColor[2], pendingColor[3]}, {}});
        open = &batches->back();
        pendingSize = 0;
    }
    void End() { open = nullptr; }
    void Vertex(float x, float y, float z) { open->vertices.insert(open->vertices.end(), {x, y, z}); }
    void Color(float r, float g, float b) { Color(r, g, b, 1, 3); }
    void Color(float r, float g, float b, float a) { Color(r, g, b, a, 4); }
    void Color(float r, float g, float b, float a, int size) {
        const float color[4] = {r, g, b, a};
        if (open) {
            open->colorSize = size;
            std::copy(color, color + 4, open->color);
        } else {
            pendingSize = size;
            std::copy(color, color + 4, pendingColor);
        }
    }
    void LineWidth(float) {}
    void PolygonLines() { lines = true; }
    void PolygonFill() { lines = false; }
    bool lines = false;
};

// The overlay's scene and the floor's copy of it, recorded newest first as
// Draw walks the items.
struct Scene {
    hx::CDebugOverlay overlay;
    std::vector<Batch> batches;
    Scene() {
        overlay.Init();
        Fill(overlay);
        Recorder recorder{&batches};
        overlay.Items().ForEach([&](const hx::OverlayItem& item) { hx::EmitOverlayShape(recorder, item); });
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The floor replays each batch as a hand-written loop would, with the state
// the same picture needs: texturing off, the line width once, the polygon
// mode where a batch is drawn as wireframe; texturing back on, as the
// overlay leaves it.
void DrawFloor(const std::vector<Batch>& batches) {
    glDisable(GL_TEXTURE_2D);
    glLineWidth(hx::kOverlayLineWidth);
    for (const Batch& b : batches) {
        if (b.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(b.mode);
        if (b.colorSize == 4) glColor4f(b.color[0], b.color[1], b.color[2], b.color[3]);
        else if (b.colorSize == 3) glColor3f(b.color[0], b.color[1], b.color[2]);
        const float* v = b.vertices.data();
        for (size_t k = 0; k < b.vertices.size(); k += 3) glVertex3f(v[k], v[k + 1], v[k + 2]);
        glEnd();
        if (b.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

namespace {

bool SetUp(benchmark::State& state) {
    if (const char* failure = Context().Failure()) {
        state.SkipWithError(failure);
        return false;
    }
    TheScene();
    return true;
}

void BM_OverlayDraw(benchmark::State& state) {
    if (!SetUp(state)) return;
    for (auto _ : state) {
        TheScene().overlay.Draw();
        glFinish();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_OverlayDraw)->Unit(benchmark::kMillisecond);

void BM_OverlayDrawFloor(benchmark::State& state) {
    if (!SetUp(state)) return;
    for (auto _ : state) {
        DrawFloor(TheScene().batches);
        glFinish();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_OverlayDrawFloor)->Unit(benchmark::kMillisecond);

// Both in turn within one benchmark, so the ratio comes from the same run
// and the same conditions; each side's best draw, as the machine's other
// work only ever adds to a time. "ratio" is overlay time over floor time.
void BM_OverlayDrawVsFloor(benchmark::State& state) {
    if (!SetUp(state)) return;
    hxbench::PairedTimes best{1e30, 1e30};
    for (auto _ : state) {
        hxbench::PairedTimes t = hxbench::BestOfAlternating(
            1,
            [] {
                TheScene().overlay.Draw();
                glFinish();
            },
            [] {
                DrawFloor(TheScene().batches);
                glFinish();
            });
        best.ours = std::min(best.ours, t.ours);
        best.baseline = std::min(best.baseline, t.baseline);
    }
    hxbench::ReportRatio(state, "ratio", hxbench::RatioOf::Time, "overlay", best.ours, "floor",
                         best.baseline);
}
BENCHMARK(BM_OverlayDrawVsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
