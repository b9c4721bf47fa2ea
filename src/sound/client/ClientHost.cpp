/*
 * Defines both handles, null before any dynamic initializer can run.
 */
#include "sound/client/ClientHost.h"

namespace hx::client {

constinit void* g_VolumeVariable = nullptr;
constinit void* g_SuitVolumeVariable = nullptr;

}  // namespace hx::client
