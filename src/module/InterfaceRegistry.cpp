/*
 * Chains registered entries through their own next fields; the exported CreateInterface walks that
 * chain and calls the matching factory.
 */
#include "module/InterfaceRegistry.h"

#include <cstring>

#include "CreateInterface.h"

namespace hx {
namespace {
InterfaceRegistration* g_RegistryHead = nullptr;
}

// The entry is itself the list node, so it must stay alive while listed; adding it twice would
// loop the chain.
void RegisterInterface(InterfaceRegistration& entry) {
    entry.next = g_RegistryHead;
    g_RegistryHead = &entry;
}

void ClearInterfaceRegistry() { g_RegistryHead = nullptr; }

void* FindInterface(const char* versionName, int* returnCode) {
    if (versionName) {
        // Newest first, so a later registration hides an earlier one of the same name.
        for (InterfaceRegistration* entry = g_RegistryHead; entry; entry = entry->next) {
            if (std::strcmp(entry->versionName, versionName) == 0) {
                // Reports the name match, whatever the factory then returns.
                if (returnCode) *returnCode = IFACE_OK;
                return entry->factory();
            }
        }
    }
    if (returnCode) *returnCode = IFACE_FAILED;
    return nullptr;
}

}  // namespace hx

extern "C" __attribute__((visibility("default"))) void* HX_CDECL CreateInterface(const char* name,
                                                                          int* returnCode) {
    return hx::FindInterface(name, returnCode);
}
