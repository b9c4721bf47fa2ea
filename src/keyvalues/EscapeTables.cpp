#include "keyvalues/EscapeTables.h"

namespace hx {
void BuildEscapeTables() {}
}
