#include "keyvalues/KeyValuesSystem.h"

namespace hx {
constinit ModuleObject<CKeyValuesSystem> g_KeyValuesSystem;
}
