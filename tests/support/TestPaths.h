// Where the built module, the host's file system module and the sources are.
#pragma once

#include <string>

namespace hxtest {

std::string ModulePath();      // the built hx_shared.so
std::string FileSystemPath();  // the built filesystem_stdio.so
std::string SourceDir();
std::string BuildDir();
// A fresh, empty directory under the build tree for this test.
std::string ScratchDir(const std::string& name);

}  // namespace hxtest
