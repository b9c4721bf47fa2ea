#!/bin/sh
# Installs the build tree into a fresh prefix, builds the consumer game
# against that prefix alone (CMake package and pkg-config), and plays a sound
# through the installed library. Fails on a missing header, package file or
# run-time dependency.
#   consumer-test.sh BUILD_DIR SOURCE_DIR [TOOLCHAIN_FILE]
set -eu
build=$1 source=$2 toolchain=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

# pkg-config: the headers compile with its flags alone, and it names the library.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
library=$(pkg-config --variable=library hx_shared)
[ -f "$library" ] || { echo "pkg-config names $library, which is not installed"; exit 1; }
# shellcheck disable=SC2046
c++ -std=c++20 -fsyntax-only $(pkg-config --cflags hx_shared) \
    -DHX_SHARED_LIBRARY="\"$library\"" "$source/tests/install/consumer/GameModules.cpp"

cmake -S "$source/tests/install/consumer" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DHX_SOURCE_DIR="$source" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} >/dev/null
cmake --build "$work/build" -j2 >/dev/null

game=$work/game
mkdir -p "$game/scripts" "$game/sound"
sox -q -n -r 22050 -b 16 -c 1 "$game/sound/tone.wav" synth 2 sine 440
cat > "$game/scripts/sounds.txt" <<'SCRIPT'
"sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" }
    "SoundDefs"
    {
        "consumer.tone" { "attn" "ATTN_NORM"  "clip" "tone.wav" }
    }
}
SCRIPT
ALSOFT_DRIVERS=null "$work/build/consumer" "$game" "$prefix/lib/hx_shared/filesystem_stdio.so" consumer.tone
