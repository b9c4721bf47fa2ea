#!/usr/bin/env bash
# Builds the Windows x86 build's dependencies with mingw-w64 from pinned source
# tarballs, once, into a cache outside the build trees, and prints that
# directory. A second run with the same pins finds the cache and builds nothing.
#
# Sources: from the mirror directory HX_DEPS_MIRROR when it is set; else from
# ../shared/deps-src beside the repository (or beside the main clone of a git
# worktree) when that exists: the developers' and CI's machines, which have no
# internet; else downloaded from the address each file is published at. The SHA-256 is checked either way.
#
# Cache: HX_WINDOWS_DEPS_CACHE, default ${XDG_CACHE_HOME:-$HOME/.cache}/hx_shared,
# holding windows-deps-<key>, the key being a hash of what changes the build:
# this script's text (its pins and build steps), the toolchain file's text and
# the cross compiler's version. Not where the clone is, so every clone of the
# same sources shares one build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
toolchain="$repo/cmake/toolchains/windows-x86.cmake"

# file, SHA-256, download address: each a source tarball as Debian's archive
# serves it (and as the signed .dsc of Debian 12's package lists it).
DEBIAN=https://deb.debian.org/debian/pool/main
PINS=(
    "libogg_1.3.5.orig.tar.xz c4d91be36fc8e54deae7575241e03f4211eb102afb3fc0775fbbc1b740016705 $DEBIAN/libo/libogg/libogg_1.3.5.orig.tar.xz"
    "libvorbis_1.3.7.orig.tar.gz 0e982409a9c3fc82ee06e08205b1355e5c6aa4c36bca58146ef399621b0ce5ab $DEBIAN/libv/libvorbis/libvorbis_1.3.7.orig.tar.gz"
    "flac_1.4.2+ds.orig.tar.xz 47274ac8fcb1f0e6caa91d29f943925d7a40c0a3f6357c3275773bdb1ee46638 $DEBIAN/f/flac/flac_1.4.2+ds.orig.tar.xz"
    "openal-soft_1.19.1.orig.tar.gz 9f3536ab2bb7781dbafabc6a61e0b34b17edd16bd6c2eaf2ae71bc63078f98c7 $DEBIAN/o/openal-soft/openal-soft_1.19.1.orig.tar.gz"
    "libsfml_2.5.1+dfsg.orig.tar.xz 3ee1b2f95bc218d4a7e5f46834d2d314b4c70cd6408ef5e9c5b66958055acc04 $DEBIAN/libs/libsfml/libsfml_2.5.1+dfsg.orig.tar.xz"
    "glew_2.2.0.orig.tar.xz 971e9bd3e3561e2c33cd1722129a1a44186790e93f4a79e843a0dc8bd1fb1db1 $DEBIAN/g/glew/glew_2.2.0.orig.tar.xz"
    "googletest_1.12.1.orig.tar.gz 81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2 $DEBIAN/g/googletest/googletest_1.12.1.orig.tar.gz"
    "libpng1.6_1.6.39.orig.tar.gz a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441 $DEBIAN/libp/libpng1.6/libpng1.6_1.6.39.orig.tar.gz"
)

# The cross compiler the toolchain file names, so that a compiler upgrade rebuilds.
mingw=$(sed -n 's/^set(HX_MINGW \(.*\))$/\1/p' "$toolchain")
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$toolchain")
compiler=${compiler//'${HX_MINGW}'/$mingw}
key=$({
    cat "${BASH_SOURCE[0]}" "$toolchain"
    { "$compiler" --version 2>/dev/null || true; } | head -1
} | sha256sum | cut -c1-16)
cache_root=${HX_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hx_shared}
prefix="$cache_root/windows-deps-$key"
mkdir -p "$cache_root"
# One build at a time per cache; a run that waited finds the cache made.
exec 8>"$cache_root/.lock"
flock 8
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

jobs=${JOBS:-$(nproc)}
mirror=${HX_DEPS_MIRROR:-}
if [ -z "$mirror" ]; then
    # Beside this clone, or beside the main clone of a git worktree.
    common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
    for dir in "$repo/../shared/deps-src" ${common:+"$(dirname "$common")/../shared/deps-src"}; do
        if [ -d "$dir" ]; then
            mirror=$(cd "$dir" && pwd)
            break
        fi
    done
fi

# Installed straight into the cache (installed package files name their own
# path); .complete is written last, so a run cut short is redone.
work=$(mktemp -d "${TMPDIR:-/tmp}/hx-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$prefix"
rm -rf "$stage"
mkdir -p "$work/src" "$stage"
log="$work/build.log"
fail() {
    echo "build-windows-deps: $*" >&2
    [ -f "$log" ] && tail -40 "$log" >&2
    exit 1
}

fetch() {  # file hash address -> the verified tarball in $work/src
    local file=$1 hash=$2 url=$3 dest="$work/src/$1"
    if [ -n "$mirror" ]; then
        [ -f "$mirror/$file" ] || fail "$file is not in the mirror $mirror"
        cp "$mirror/$file" "$dest"
    else
        echo "build-windows-deps: downloading $url" >&2
        curl -fsSL --retry 3 -o "$dest" "$url" ||
            fail "$file could not be downloaded from $url, and no mirror was found (../shared/deps-src beside the clone). Put the pinned tarballs in a folder and name it with HX_DEPS_MIRROR=/path/to/folder"
    fi
    echo "$hash  $dest" | sha256sum --quiet -c - >/dev/null 2>&1 ||
        fail "$file does not have the pinned SHA-256 $hash"
}

unpack() {  # file -> source directory
    local dir="$work/src/${1%%.tar.*}"
    mkdir -p "$dir"
    tar -xf "$work/src/$1" -C "$dir" --strip-components=1
    echo "$dir"
}

build() {  # name source-dir cmake-options...
    local name=$1 src=$2
    shift 2
    echo "build-windows-deps: $name" >&2
    {
        cmake -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DHX_WINDOWS_DEPS="$stage" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" "$@" &&
            cmake --build "$work/build-$name" -j"$jobs" &&
            cmake --install "$work/build-$name"
    } >>"$log" 2>&1 || fail "$name did not build"
}

declare -A src
for pin in "${PINS[@]}"; do
    read -r file hash url <<<"$pin"
    fetch "$file" "$hash" "$url"
    src[${file%%[_-][0-9]*}]=$(unpack "$file")
done

build ogg "${src[libogg]}" -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
# Static: the shared build's .def file does not link with mingw.
build vorbis "${src[libvorbis]}" -DBUILD_SHARED_LIBS=OFF
# mingw's runtime lacks the stack protector's support library.
build flac "${src[flac]}" -DBUILD_SHARED_LIBS=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_OGG=ON \
    -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF
# A DLL (it is LGPL: games ship it beside themselves) that needs no runtime DLL
# of the compiler. GCC 12 defaults to -fno-common, which this release predates.
build openal "${src[openal-soft]}" -DLIBTYPE=SHARED -DALSOFT_STATIC_LIBGCC=ON -DCMAKE_C_FLAGS=-fcommon \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static" \
    -DALSOFT_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
    -DALSOFT_CONFIG=OFF -DALSOFT_HRTF_DEFS=OFF -DALSOFT_AMBDEC_PRESETS=OFF
build sfml "${src[libsfml]}" -DBUILD_SHARED_LIBS=OFF -DSFML_USE_SYSTEM_DEPS=ON \
    -DSFML_BUILD_WINDOW=OFF -DSFML_BUILD_GRAPHICS=OFF -DSFML_BUILD_NETWORK=OFF \
    -DSFML_BUILD_AUDIO=ON -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF \
    -DOPENAL_LIBRARY="$stage/lib/libOpenAL32.dll.a" -DOPENAL_INCLUDE_DIR="$stage/include/AL"
# The same SFML again as DLLs, in a folder of its own, for the test programs
# that reach inside the client: they and a test build of the module share
# one audio library, and so one device, as on Linux. The shipped DLL keeps
# the static SFML above.
build sfml-dll "${src[libsfml]}" -DBUILD_SHARED_LIBS=ON -DSFML_USE_SYSTEM_DEPS=ON \
    -DSFML_BUILD_WINDOW=OFF -DSFML_BUILD_GRAPHICS=OFF -DSFML_BUILD_NETWORK=OFF \
    -DSFML_BUILD_AUDIO=ON -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static-libstdc++ -static" \
    -DOPENAL_LIBRARY="$stage/lib/libOpenAL32.dll.a" -DOPENAL_INCLUDE_DIR="$stage/include/AL" \
    -DCMAKE_INSTALL_PREFIX="$stage/sfml-dll"
build glew "${src[glew]}/build/cmake" -DBUILD_UTILS=OFF
build googletest "${src[googletest]}" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
build png "${src[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

touch "$prefix/.complete"
echo "$prefix"
