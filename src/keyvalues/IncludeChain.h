// The files being parsed right now, outermost first: an #include or #base of
// one of them would recurse without end, so it is refused, and so is any
// nesting deeper than the limit.
#pragma once

namespace hx {

inline constexpr int kMaxNestedParses = 32;

// False (nothing entered) when the chain is full.
bool EnterParse(const char* resourceName);
void LeaveParse();
// True when path names a file in the chain, or the chain is full.
bool RefuseNestedParse(const char* path);
// Compares paths with "/" and "\" alike, repeated separators as one, and
// "." and "dir/.." segments removed.
bool SameFilePath(const char* a, const char* b);

}  // namespace hx
