#!/bin/sh
# Writes the release archive of one build tree: OUT_DIR/<name>.tar.gz, the
# name (hx_shared-VERSION-PLATFORM) from the tree's dist-name.txt.
#   make-dist.sh BUILD_DIR OUT_DIR
# The archive is the tree's install (library, host file system module,
# hxhost, public headers, CMake package, pkg-config file, docs), plus the
# project's LICENSE, the dependencies' licence texts in licenses/, and
# DEPENDENCIES.txt: what the library needs at run time and how to get it.
#
# Linux archives name the Debian packages the binaries need instead of
# bundling libraries: OpenAL Soft finds the sound system through the
# distribution's own backends, libGL must be the machine's driver, and
# system packages get the distribution's security fixes. The Windows archive
# carries OpenAL32.dll beside hx_shared.dll (nothing else is needed: the
# C++ runtime and the other libraries are linked in).
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
name=$(cat "$build/dist-name.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name

cmake --install "$build" --prefix "$stage" --strip >/dev/null  # no debug information in a release
cp "$source/LICENSE" "$stage/LICENSE"
mkdir -p "$stage/licenses"

case $name in
*windows*)
    # Where scripts/build-windows-deps.sh takes the sources from.
    deps=${HX_DEPS_MIRROR:-$source/../shared/deps-src}
    if [ ! -d "$deps" ]; then
        common=$(git -C "$source" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || echo "$source/.git")
        deps=$(dirname "$(dirname "$common")")/shared/deps-src
    fi
    # Every component's licence text, as scripts/windows-licences.txt lists them.
    grep -v '^#' "$source/scripts/windows-licences.txt" | while read -r target text _; do
        [ -n "$target" ] || continue
        case $text in
        /*) cp "$text" "$stage/licenses/$target" ;;
        *) tar -xOf "$deps/${text%%:*}" "${text#*:}" > "$stage/licenses/$target" ;;
        esac
    done
    cat > "$stage/DEPENDENCIES.txt" <<TEXT
$name: run-time needs

A game ships the two files of bin/: hx_shared.dll and OpenAL32.dll (OpenAL Soft 1.19.1, LGPL:
licenses/openal-soft.COPYING; its source is the unmodified openal-soft_1.19.1.orig.tar.gz), together
in the game's directory. SFML, libogg, libvorbis, FLAC, GLEW and the compiler's runtime are
linked into hx_shared.dll (their licences are in licenses/); OpenGL comes with Windows.

tools/ is for modders, not for a game's folder: hxhost.exe with its own copies of the two DLLs
and filesystem_stdio.dll, a stand-in for the engine's file system module of that name (a game
keeps the engine's own). hxhost.exe also links libpng, zlib and nlohmann's JSON.
TEXT
    ;;
*)
    # Every library the shipped binaries load directly, and its Debian package.
    packages=$(
        for binary in "$stage"/lib/hx_shared/*.so "$stage"/lib/hx_shared/hxhost; do
            for needed in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
                path=$(ldd "$binary" | awk -v lib="$needed" '$1 == lib { print $3 }')
                [ -n "$path" ] || { echo "make-dist: $binary needs $needed, which is not found" >&2; exit 1; }
                real=$(readlink -f "$path")
                dpkg -S "$real" 2>/dev/null || dpkg -S "/usr$real" 2>/dev/null || dpkg -S "${real#/usr}"
            done
        done | cut -d: -f1 | sort -u)
    # Licences: of every package in the run-time closure (the codecs under the
    # audio library included), not only the direct ones.
    closure=$(
        for binary in "$stage"/lib/hx_shared/*.so "$stage"/lib/hx_shared/hxhost; do
            ldd "$binary" | awk '$3 ~ /^\// { print $3 }'
        done | sort -u | while read -r path; do
            real=$(readlink -f "$path")
            dpkg -S "$real" 2>/dev/null || dpkg -S "/usr$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || true
        done | cut -d: -f1 | sort -u)
    # And of what hxhost compiles in from headers alone (the loader never sees it).
    for package in $closure nlohmann-json3-dev; do
        if [ -f "/usr/share/doc/$package/copyright" ]; then
            cp "/usr/share/doc/$package/copyright" "$stage/licenses/$package.copyright"
        fi
    done
    arch=$(dpkg --print-architecture)
    case $name in *i386*) arch=i386 ;; esac
    {
        echo "$name: run-time needs"
        echo
        echo "The library and hxhost use these Debian 12 packages directly (apt brings what they"
        echo "need in turn; licenses/<package>.copyright holds the licence of every package loaded):"
        echo
        for package in $packages; do echo "    $package"; done
        echo
        echo "Install them with:"
        echo
        printf '    sudo apt-get install'
        for package in $packages; do printf ' %s:%s' "$package" "$arch"; done
        echo
    } > "$stage/DEPENDENCIES.txt"
    ;;
esac

tar -czf "$out/$name.tar.gz" -C "$work" "$name"
echo "$out/$name.tar.gz"
