// The files hxhost play writes, checked before anything renders: each must
// be a regular file (which is replaced) or a new file in a folder that can
// be written; nothing else is ever removed or replaced.
#pragma once

#include <string>

namespace hxhost {

// Empty when path can be written, otherwise one line saying why not. Makes
// the missing folders above a new file.
std::string CheckOutput(const std::string& path, const char* what);

}  // namespace hxhost
