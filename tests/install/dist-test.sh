#!/bin/sh
# Makes the tree's release archive, unpacks it on its own (away from the
# build and source trees) and runs hxhost check from it on a small game.
#   dist-test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

archive=$(sh "$source/scripts/make-dist.sh" "$build" "$work/out")
name=$(cat "$build/dist-name.txt")
case $archive in */$name.tar.gz) ;; *) echo "unexpected archive $archive"; exit 1 ;; esac
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
root=$work/unpacked/$name

for file in LICENSE DEPENDENCIES.txt bin/hxhost lib/hx_shared/hx_shared.so lib/hx_shared/filesystem_stdio.so \
    include/hx_shared/ISoundSystem.h include/hx_shared/CreateInterface.h lib/cmake/hx_shared/hx_sharedConfig.cmake \
    lib/pkgconfig/hx_shared.pc share/doc/hx_shared/README.md share/doc/hx_shared/docs/sound-scripts.md \
    licenses/libopenal1.copyright licenses/libsfml-audio2.5.copyright licenses/libglew2.2.copyright \
    licenses/libvorbis0a.copyright licenses/libflac12.copyright licenses/libogg0.copyright; do
    [ -e "$root/$file" ] || { echo "the archive lacks $file"; exit 1; }
done

# licenses/ against what the binaries link: every package the loader brings
# in has its licence there, and nothing else is, but for the header-only
# JSON library hxhost's objects were compiled with.
closure=$(for binary in "$root"/lib/hx_shared/*.so "$root"/lib/hx_shared/hxhost; do
    ldd "$binary" | awk '$3 ~ /^\// { print $3 }'
done | sort -u | while read -r path; do
    real=$(readlink -f "$path")
    dpkg -S "$real" 2>/dev/null || dpkg -S "/usr$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || true
done | cut -d: -f1 | sort -u)
headers=""
grep -rqs --include='*.d' "/nlohmann/json.hpp" "$build/tools/CMakeFiles/hxhost_tool.dir" && headers=nlohmann-json3-dev
for package in $closure $headers; do
    [ ! -f "/usr/share/doc/$package/copyright" ] || [ -s "$root/licenses/$package.copyright" ] ||
        { echo "FAIL: licenses/$package.copyright is missing, and a shipped binary links $package"; exit 1; }
done
for licence in $(ls "$root/licenses"); do
    echo "$closure $headers" | tr ' ' '\n' | grep -qxF "${licence%.copyright}" ||
        { echo "FAIL: licenses/$licence is shipped, but no binary links its package"; exit 1; }
done

game=$work/game
mkdir -p "$game/scripts" "$game/sound"
sox -q -n -r 22050 -b 16 -c 1 "$game/sound/tone.wav" synth 0.2 sine 440
cat > "$game/scripts/sounds.txt" <<'SCRIPT'
"sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" }
    "SoundDefs" { "dist.tone" { "attn" "ATTN_NORM"  "clip" "tone.wav" } }
}
SCRIPT
cd "$work"
"$root/bin/hxhost" --version
"$root/bin/hxhost" check --game "$game" > "$work/check.txt" || { cat "$work/check.txt"; exit 1; }
grep -q "dist.tone" "$work/check.txt" && grep -q "problems: 0 errors" "$work/check.txt" || { cat "$work/check.txt"; exit 1; }
echo "hxhost check ran from $name"
