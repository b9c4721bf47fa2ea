/*
 * Returns paths fixed at build time by HX_ macros and makes emptied scratch directories.
 */
#include "support/TestPaths.h"

#include <unistd.h>

#include <filesystem>

namespace hxtest {

std::string ModulePath() { return HX_MODULE_PATH; }
std::string FileSystemPath() { return HX_FILESYSTEM_PATH; }
std::string SourceDir() { return HX_SOURCE_DIR; }
std::string BuildDir() { return HX_BUILD_DIR; }

std::string ScratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    // The process id separates tests running in parallel.
    fs::path dir = fs::path(HX_BUILD_DIR) / "test-scratch" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace hxtest
