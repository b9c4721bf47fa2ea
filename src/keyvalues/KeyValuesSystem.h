// The process-wide key-name table and node storage.
#pragma once

#include "frame/ModuleObject.h"

namespace hx {

class CKeyValuesSystem {
public:
    CKeyValuesSystem() = default;
};

extern ModuleObject<CKeyValuesSystem> g_KeyValuesSystem;
inline CKeyValuesSystem& KeyValuesSystem() { return g_KeyValuesSystem.Get(); }

}  // namespace hx
