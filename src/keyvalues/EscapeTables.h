// The two escape conversion tables of the tokenizer, built at module load.
#pragma once

namespace hx {
void BuildEscapeTables();
}
