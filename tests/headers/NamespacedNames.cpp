// A module with global names of its own: with HX_NAMESPACED_NAMES the
// library's are in hx::, and the interfaces take them from there.
#include <cstdint>
#include <type_traits>

// Declares global names that clash with the library's before its headers come in, then proves by
// static assertions and one compiled function that both sets live side by side.
struct Vector3 {
    double x, y;
};
using SoundIndex = short;
enum { IFACE_OK = 7, IFACE_FAILED = 8 };
typedef int CreateInterfaceFn;
static const int SOUND_INDEX_INVALID = -1;

#define HX_NAMESPACED_NAMES
#include "CreateInterface.h"
#include "IDebugOverlay.h"
#include "IHXShared.h"
#include "ISoundSystem.h"

// Sizes tell the two apart: three 4-byte members make 12, two 8-byte doubles make 16.
static_assert(sizeof(hx::Vector3) == 12 && sizeof(::Vector3) == 16, "both Vector3 types");
static_assert(std::is_same<hx::SoundIndex, std::uint32_t>::value, "SoundIndex in hx");
static_assert(hx::SOUND_INDEX_INVALID == 65535 && ::SOUND_INDEX_INVALID == -1, "both constants");
static_assert(hx::IFACE_OK == 0 && hx::IFACE_FAILED == 1 && ::IFACE_OK == 7, "both enums");
// CreateInterface itself stays global; only its pointer type moves into hx, beside the global int
// of that name.
static_assert(std::is_same<hx::CreateInterfaceFn, decltype(&CreateInterface)>::value,
              "CreateInterfaceFn in hx");

hx::SoundIndex Use(IDebugOverlay& overlay, ISoundSystem& sound) {
    // Three initializers fit only the library's type; the global one has two members.
    hx::Vector3 point = {1, 2, 3};
    overlay.AddLine(point, point, 255, 255, 255, 255, 1.0f);
    sound.PlaySoundByIndex(sound.GetSoundIndex("door.open"), 0, 0, 0, 0, false);
    return sound.GetSoundIndex("door.open");
}
