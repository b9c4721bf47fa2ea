/*
 * Defines the module's one shared sample cache.
 */
#include "sound/core/SoundBufferCache.h"

namespace hx {
// constinit makes dynamic initialization a compile error.
constinit ModuleObject<SoundBufferCache> g_SoundBufferCache;
}
