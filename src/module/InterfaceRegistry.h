// The list behind CreateInterface: version name to service object.
#pragma once

namespace hx {

struct InterfaceRegistration {
    void* (*factory)();
    const char* versionName;  // referred to, not copied
    InterfaceRegistration* next;
};

// Puts the entry at the front of the list.
void RegisterInterface(InterfaceRegistration& entry);

// Forgets every entry (module unload).
void ClearInterfaceRegistry();

// Exact, case-sensitive match; null when the name is unknown or null.
void* FindInterface(const char* versionName, int* returnCode);

}  // namespace hx
