#!/bin/sh
# Makes the Windows tree's release archive, unpacks it on its own, and runs
# the MSVC-layout caller from the unpacked bin/ (beside the archive's DLLs
# only) under wine: every DLL the library needs must be in the archive.
#   dist-test.sh BUILD_DIR SOURCE_DIR CALLER_EXE GAME_DIR WINE_RUN WINE_PREFIX
set -eu
build=$1 source=$2 caller=$3 game=$4 wine_run=$5 wine_prefix=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

archive=$(sh "$source/scripts/make-dist.sh" "$build" "$work/out")
name=$(cat "$build/dist-name.txt")
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
root=$work/unpacked/$name
for file in LICENSE DEPENDENCIES.txt bin/hx_shared.dll bin/OpenAL32.dll bin/filesystem_stdio.dll \
    include/hx_shared/ISoundSystem.h lib/cmake/hx_shared/hx_sharedConfig.cmake \
    licenses/openal-soft.COPYING licenses/sfml.license.md licenses/libogg.COPYING licenses/libvorbis.COPYING \
    licenses/flac.COPYING.Xiph licenses/glew.LICENSE.txt share/doc/hx_shared/docs/game-modules.md; do
    [ -e "$root/$file" ] || { echo "the archive lacks $file"; exit 1; }
done
cp "$caller" "$root/bin/"
cd "$game"
"$wine_run" "$wine_prefix" "$root/bin" "$root/bin/$(basename "$caller")"
