#!/bin/sh
# The game-module example (docs/examples/module, the copy the install holds)
# built for Windows against this tree's install in a fresh prefix, and run
# under wine from the install's bin/, where the library finds OpenAL32.dll
# and its file system module. Linked statically, as the wine prefix has no MinGW runtime DLLs.
#   module-example-test.sh BUILD_DIR SOURCE_DIR TOOLCHAIN_FILE WINE_RUN
set -eu
build=$1 source=$2 toolchain=$3 wine_run=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
# A cross build finds packages inside its root only: the package is named directly.
cmake -S "$prefix/share/doc/hx_shared/docs/examples/module" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -Dhx_shared_DIR="$prefix/lib/cmake/hx_shared" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -static-libgcc -static-libstdc++" >/dev/null
cmake --build "$work/build" -j2 >/dev/null
cd "$prefix/bin"
ALSOFT_DRIVERS=null "$wine_run" "$work/build/door_sounds_test.exe" "$work/game"
