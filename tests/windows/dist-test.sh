#!/bin/sh
# Makes the Windows tree's release archive, unpacks it on its own, reads its
# binaries (check_release.sh), and runs the MSVC-layout caller beside the
# DLLs a game ships (bin/) under wine, with the stand-in file system module
# as the engine's own: every DLL the library needs must be in the archive.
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
for file in LICENSE DEPENDENCIES.txt bin/hx_shared.dll bin/OpenAL32.dll \
    tools/hxhost.exe tools/filesystem_stdio.dll tools/hx_shared.dll tools/OpenAL32.dll \
    include/hx_shared/ISoundSystem.h lib/cmake/hx_shared/hx_sharedConfig.cmake \
    licenses/openal-soft.COPYING licenses/sfml.license.md licenses/libogg.COPYING licenses/libvorbis.COPYING \
    licenses/flac.COPYING.Xiph licenses/glew.LICENSE.txt share/doc/hx_shared/docs/game-modules.md; do
    [ -e "$root/$file" ] || { echo "the archive lacks $file"; exit 1; }
done
# bin/ is what a game ships: nothing more, so the engine's own modules of
# the same names are never overwritten.
shipped=$(cd "$root/bin" && LC_ALL=C ls | tr '\n' ' ')
[ "$shipped" = "OpenAL32.dll hx_shared.dll " ] || { echo "FAIL: bin/ holds $shipped"; exit 1; }
bash "$source/tests/windows/check_release.sh" "$build" "$root" "$source/scripts/windows-licences.txt"
# tools/ on its own: hxhost.exe finds everything it loads beside it.
"$wine_run" "$wine_prefix" "$root/tools" "$root/tools/hxhost.exe" check --game "$game" | tr -d '\r' >"$work/check.txt"
grep -qx "   0  test.beep    \[scripts/sounds.txt:9\]" "$work/check.txt" ||
    { cat "$work/check.txt"; echo "FAIL: tools/hxhost.exe check did not list the game's sound"; exit 1; }
mkdir "$work/game-folder"
cp "$root"/bin/* "$root/tools/filesystem_stdio.dll" "$caller" "$work/game-folder/"
cd "$game"
"$wine_run" "$wine_prefix" "$work/game-folder" "$work/game-folder/$(basename "$caller")"
