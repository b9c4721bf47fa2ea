// The debug overlay's add operations with hostile numbers (any float bit
// pattern: NaN, infinities, huge and tiny; any int and unsigned: negative and
// huge counts, colours beyond 255), each followed now and then by Draw into
// a real Mesa context (GLX, or EGL surfaceless without a display), on a clock
// the input steps. Meshes point at vertices the input gives, never at more
// than there are: a longer count is not a call a game can make legally.
//
// Input: a sequence of operations, each one byte of kind and its fields.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OffscreenGl.h"
#include "overlay/DebugOverlay.h"
#include "overlay/OverlayClock.h"
#include "support/FuzzBytes.h"

namespace {

constexpr int kSize = 64;
constexpr std::size_t kMaxMeshVertices = 4096;

std::int64_t g_Ticks = 0;
std::int64_t Ticks() { return g_Ticks; }
std::int64_t TicksPerSecond() { return 1000; }

hxtool::OffscreenGl* g_Gl = nullptr;
hx::CDebugOverlay* g_Overlay = nullptr;

Vector3 Point(hxfuzz::Bytes& in) { return {in.Float(), in.Float(), in.Float()}; }

void Frame() {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_Overlay->Draw();
    glFinish();
    if (glGetError() == GL_OUT_OF_MEMORY) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_Gl = new hxtool::OffscreenGl(kSize, kSize);
    if (!g_Gl->Error().empty()) {
        std::fprintf(stderr, "fuzz set-up failed: no GL context: %s\n", g_Gl->Error().c_str());
        std::abort();
    }
    hx::OverlayClock::SetSource({&Ticks, &TicksPerSecond});
    g_Overlay = new hx::CDebugOverlay;
    g_Overlay->Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::Bytes in(data, size);
    // Mesh vertices stay where they are until the overlay is cleared.
    std::vector<std::vector<Vector3>> meshes;
    int operations = 0;
    while (!in.Empty() && ++operations <= 64) {
        const std::uint8_t kind = in.U8();
        const float duration = in.Float();
        const unsigned r = in.U32(), g = in.U32(), b = in.U32(), a = in.U32();
        switch (kind % 11) {
        case 0: {
            Vector3 origin = Point(in), mins = Point(in), maxs = Point(in), angles = Point(in);
            g_Overlay->AddBox(origin, mins, maxs, angles, r, g, b, a, duration, in.U8() & 1);
            break;
        }
        case 1: {
            Vector3 centre = Point(in);
            float radius = in.Float();
            int slices = static_cast<int>(in.U32()), stacks = static_cast<int>(in.U32());
            g_Overlay->AddSphere(centre, radius, slices, stacks, r, g, b, a, duration, in.U8() & 1);
            break;
        }
        case 2: {
            Vector3 p0 = Point(in), p1 = Point(in), p2 = Point(in);
            g_Overlay->AddTriangle(p0, p1, p2, r, g, b, a, duration);
            break;
        }
        case 3: {
            Vector3 origin = Point(in), angles = Point(in);
            std::size_t count = in.U16() % kMaxMeshVertices;
            meshes.emplace_back();
            for (std::size_t i = 0; i < count && !in.Empty(); ++i) meshes.back().push_back(Point(in));
            // Any count the array covers, or one of no size at all.
            const int given = static_cast<int>(in.U32());
            const int available = static_cast<int>(meshes.back().size());
            const int vertexCount = given <= available ? given : available;
            g_Overlay->AddMesh(origin, angles, available ? meshes.back().data() : nullptr, vertexCount, r,
                               g, b, a, duration);
            break;
        }
        case 4: {
            Vector3 start = Point(in), end = Point(in);
            g_Overlay->AddLine(start, end, r, g, b, a, duration);
            break;
        }
        case 5: {
            Vector3 p0 = Point(in), p1 = Point(in);
            const float v0 = in.Float(), v1 = in.Float();
            g_Overlay->AddTwoPointItem(p0, p1, v0, v1, r, g, b, a, duration, in.U8() & 1);
            break;
        }
        case 6: {
            Vector3 start = Point(in), end = Point(in);
            const float width = in.Float();
            g_Overlay->AddArrow(start, end, width, Point(in), r, g, b, a, duration);
            break;
        }
        case 7: g_Overlay->SetAddingDisabled(in.U8() & 1); break;
        case 8: g_Ticks += in.U16(); break;  // milliseconds
        case 9: Frame(); break;
        case 10: g_Overlay->Clear(); break;
        }
    }
    Frame();
    // Back to the state set-up left: nothing queued, adding on, the clock
    // where it was (it only moves forward, so it moves on).
    g_Overlay->Clear();
    g_Overlay->SetAddingDisabled(false);
    if (!g_Overlay->Items().Empty()) __builtin_trap();
    g_Ticks += 100000;
    return 0;
}
