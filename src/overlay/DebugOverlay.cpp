/*
 * Records debug shapes as timed items and replays them on every Draw until they run out. Each Add
 * method gets a stamped, already linked item from Queue and fills in its shape; Draw then walks
 * the list once, passes the live items to a single OverlayDrawing and removes the finished ones.
 * Init has to come first, since Queue returns null until m_ready is set and the Add methods then
 * do nothing.
 */
#include "overlay/DebugOverlay.h"

#include <GL/glew.h>

#include "hostlink/HostConsole.h"
#include "overlay/OverlayClock.h"
#include "overlay/OverlayDrawer.h"

namespace hx {

template <class Item>
Item* CDebugOverlay::Queue(float duration) {
    if (m_addingDisabled || !m_ready) return nullptr;
    Item* item = CreateOverlayItem<Item>();
    // The negated comparison makes a NaN duration count as draw-once too. A duration of exactly
    // 0.1f is draw-once, while 0.5 is timed.
    item->drawOnce = !(duration > kOverlayDrawOnceDuration);
    // Expiry is an absolute time on the overlay clock: 2.5 seconds added at 12.0 gives 14.5. The
    // first item added may also be what starts that clock.
    item->expiry = static_cast<float>(OverlayClock::Now() + duration);
    // The item is in the list before its shape fields are set, so callers must fill them in before
    // the next Draw.
    m_items.PushFront(item);
    return item;
}

// Blocks new items only; those already queued keep being drawn and keep expiring.
void CDebugOverlay::SetAddingDisabled(bool disabled) { m_addingDisabled = disabled; }

void CDebugOverlay::AddBox(const Vector3& origin, const Vector3& mins, const Vector3& maxs,
                           const Vector3& angles, unsigned int r, unsigned int g, unsigned int b,
                           unsigned int a, float duration, bool wireframe) {
    if (auto* box = Queue<OverlayBox>(duration)) {
        box->origin = origin;
        box->mins = mins;
        box->maxs = maxs;
        box->angles = angles;
        box->color = {r, g, b, a};
        box->wireframe = wireframe;
    }
}

void CDebugOverlay::AddSphere(const Vector3& centre, float radius, int slices, int stacks,
                              unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                              float duration, bool wireframe) {
    if (auto* sphere = Queue<OverlaySphere>(duration)) {
        sphere->centre = centre;
        sphere->radius = radius;
        sphere->slices = slices;
        sphere->stacks = stacks;
        sphere->color = {r, g, b, a};
        sphere->wireframe = wireframe;
    }
}

void CDebugOverlay::AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                unsigned int r, unsigned int g, unsigned int b, unsigned int a,
                                float duration) {
    if (auto* triangle = Queue<OverlayTriangle>(duration)) {
        triangle->points[0] = p0;
        triangle->points[1] = p1;
        triangle->points[2] = p2;
        triangle->color = {r, g, b, a};
    }
}

// The caller must keep the vertex array alive until Draw or Clear has dropped the item. Changes
// made to the array in the meantime show up at the next Draw.
void CDebugOverlay::AddMesh(const Vector3& origin, const Vector3& angles, const Vector3* vertices,
                            int vertexCount, unsigned int r, unsigned int g, unsigned int b,
                            unsigned int a, float duration) {
    if (auto* mesh = Queue<OverlayMesh>(duration)) {
        mesh->origin = origin;
        mesh->angles = angles;
        mesh->vertices = vertices;  // read again at every Draw, never copied
        mesh->vertexCount = vertexCount;
        mesh->color = {r, g, b, a};
    }
}

void CDebugOverlay::AddLine(const Vector3& start, const Vector3& end, unsigned int r,
                            unsigned int g, unsigned int b, unsigned int a, float duration) {
    if (auto* line = Queue<OverlayLine>(duration)) {
        line->start = start;
        line->end = end;
        line->color = {r, g, b, a};
    }
}

void CDebugOverlay::AddTwoPointItem(const Vector3& p0, const Vector3& p1, const float& v0,
                                    const float& v1, unsigned int r, unsigned int g,
                                    unsigned int b, unsigned int a, float duration, bool flag) {
    if (auto* item = Queue<OverlayTwoPoint>(duration)) {
        item->points[0] = p0;
        item->points[1] = p1;
        item->values[0] = v0;
        item->values[1] = v1;
        item->color = {r, g, b, a};
        item->flag = flag;
    }
}

void CDebugOverlay::AddArrow(const Vector3& start, const Vector3& end, float width,
                             Vector3 normal, unsigned int r, unsigned int g, unsigned int b,
                             unsigned int a, float duration) {
    if (auto* arrow = Queue<OverlayArrow>(duration)) {
        arrow->start = start;
        arrow->end = end;
        arrow->width = width;
        arrow->normal = normal;
        arrow->color = {r, g, b, a};
    }
}

// The overlay is usable even when GLEW fails: the drawing needs nothing
// beyond OpenGL 1.1, so the code is only reported.
void CDebugOverlay::Init() {
    // GLEW needs a current OpenGL context to load its entry points, so Init must be called with
    // one.
    const GLenum code = glewInit();
    ConsolePrint("glewInit() err = %i\n", static_cast<int>(code));
    m_ready = true;
}

// Drops the queued items undrawn and leaves both flags alone, so adding goes on as before.
void CDebugOverlay::Clear() { m_items.Clear(); }

void CDebugOverlay::Draw() {
    // Additive, set every frame; whether blending is on is the caller's choice.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // One object serves the whole pass: its destructor turns texturing back on after the last
    // item, so it must outlive the walk.
    OverlayDrawing drawing;
    m_items.VisitAndRemove([&](const OverlayItem& item) {
        const double now = OverlayClock::Now();
        // Draw-once items ignore their expiry, so one queued for 0.05 seconds still appears if the
        // next Draw comes 0.2 seconds later. A timed item with expiry 14.5 is no longer live at
        // exactly 14.5.
        const bool live = item.drawOnce || now < static_cast<double>(item.expiry);
        if (live && m_ready) drawing.Draw(item);
        return item.drawOnce || !live;  // drawn once, or expired undrawn
    });
}

}  // namespace hx
