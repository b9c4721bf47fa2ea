// file: URIs and the paths they name.
#pragma once

#include <string>

namespace hxlsp {

// The path of a file: URI; "" for another scheme or a malformed one.
std::string UriToPath(const std::string& uri);
std::string PathToUri(const std::string& path);

}  // namespace hxlsp
