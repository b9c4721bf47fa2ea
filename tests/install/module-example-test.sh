#!/bin/sh
# Installs the build tree into a fresh prefix and builds the game-module
# example (docs/examples/module, the copy the install holds) against that
# prefix alone, once with its CMake file (find_package) and once with
# pkg-config, then runs both: the
# simulated host drives the installed library server to client. Fails on a
# missing header, package file, library or run-time dependency.
#   module-example-test.sh BUILD_DIR SOURCE_DIR [TOOLCHAIN_FILE]
set -eu
build=$1 source=$2 toolchain=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
# The installed copy of the example, as a user finds it.
example=$prefix/share/doc/hx_shared/docs/examples/module
cmp -s "$source/docs/examples/module/DoorSoundsTest.cpp" "$example/DoorSoundsTest.cpp" ||
    { echo "the install lacks the example of docs/examples/module"; exit 1; }

cmake -S "$example" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} >/dev/null
cmake --build "$work/cmake-build" -j2 >/dev/null
ALSOFT_DRIVERS=null "$work/cmake-build/door_sounds_test" "$work/game-cmake"

# pkg-config: the same sources with its flags alone (the toolchain's compiler).
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
library=$(pkg-config --variable=library hx_shared)
filesystem=$(pkg-config --variable=filesystem_module hx_host_simulator)
for file in "$library" "$filesystem"; do
    [ -f "$file" ] || { echo "pkg-config names $file, which is not installed"; exit 1; }
done
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work/cmake-build/CMakeCache.txt")
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$work/cmake-build/CMakeCache.txt")
# Every installed header alone, as C++11, with the package's flags only.
for header in "$prefix"/include/hx_shared/*.h; do
    # shellcheck disable=SC2046,SC2086
    echo "#include \"$(basename "$header")\"" | "$cxx" $flags -std=c++11 -pedantic-errors -fsyntax-only -xc++ \
        $(pkg-config --cflags hx_shared) - || { echo "installed $header does not compile alone"; exit 1; }
done
# shellcheck disable=SC2046,SC2086
"$cxx" $flags -std=c++17 -o "$work/pc-test" "$example/DoorSoundsTest.cpp" "$example/DoorSounds.cpp" \
    -DHX_SHARED_LIBRARY="\"$library\"" -DHX_FILESYSTEM_MODULE="\"$filesystem\"" \
    $(pkg-config --cflags --libs hx_host_simulator hx_shared)
ALSOFT_DRIVERS=null "$work/pc-test" "$work/game-pc"
