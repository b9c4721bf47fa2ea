#include "overlay/DebugOverlay.h"

namespace hx {

// Minimal bodies until the overlay lands.
void CDebugOverlay::SetAddingDisabled(bool disabled) { addingDisabled = disabled; }
void CDebugOverlay::AddBox(const Vector3&, const Vector3&, const Vector3&, const Vector3&,
                           unsigned, unsigned, unsigned, unsigned, float, bool) {}
void CDebugOverlay::AddSphere(const Vector3&, float, int, int, unsigned, unsigned, unsigned,
                              unsigned, float, bool) {}
void CDebugOverlay::AddTriangle(const Vector3&, const Vector3&, const Vector3&, unsigned,
                                unsigned, unsigned, unsigned, float) {}
void CDebugOverlay::AddMesh(const Vector3&, const Vector3&, const Vector3*, int, unsigned,
                            unsigned, unsigned, unsigned, float) {}
void CDebugOverlay::AddLine(const Vector3&, const Vector3&, unsigned, unsigned, unsigned,
                            unsigned, float) {}
void CDebugOverlay::AddTwoPointItem(const Vector3&, const Vector3&, const float&, const float&,
                                    unsigned, unsigned, unsigned, unsigned, float, bool) {}
void CDebugOverlay::AddArrow(const Vector3&, const Vector3&, float, Vector3, unsigned, unsigned,
                             unsigned, unsigned, float) {}
void CDebugOverlay::Init() { ready = true; }
void CDebugOverlay::Clear() {}
void CDebugOverlay::Draw() {}

}  // namespace hx
