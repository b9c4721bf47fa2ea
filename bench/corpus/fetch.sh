#!/bin/bash
# Assembles a corpus of real audio nobody here made, from Debian packages that carry free
# audio (games' data, music, drum kits, sound themes): each package is fetched with
# `apt-get download` and unpacked with `dpkg-deb -x` (nothing is installed), into a cache
# outside the tree, and every WAV, Ogg and FLAC file in them is linked into one game
# directory as sound/<n>.<ext> (short names: clip paths are cut at 255 characters), with
# MANIFEST.txt naming each one's package and path. Prints the game directory.
#   HX_CORPUS_DIR   where the cache lives (default ~/.cache/hx_shared/corpus)
set -euo pipefail
corpus=${HX_CORPUS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/hx_shared/corpus}
packages=(
    hydrogen-drumkits          # FLAC and WAV, 16 and 24 bit, mono and stereo drum samples
    wesnoth-1.16-music         # Ogg Vorbis music, minutes long
    supertux-data              # Ogg Vorbis and WAV effects and music
    hedgewars-data             # Ogg Vorbis voices and music
    neverball-data             # Ogg Vorbis effects and music
    frozen-bubble-data         # WAV and Ogg
    pingus-data                # WAV and Ogg
    tuxpaint-data              # WAV and Ogg, many sample rates
    lincity-ng-data            # WAV and Ogg
    extremetuxracer-data       # Ogg and WAV
    xmoto-data                 # Ogg and WAV
    chromium-bsu-data          # WAV
    sound-theme-freedesktop    # Ogg Vorbis (.oga)
    sound-icons                # WAV
)
mkdir -p "$corpus/debs" "$corpus/unpacked"
for package in "${packages[@]}"; do
    [ -e "$corpus/unpacked/$package/.complete" ] && continue
    (cd "$corpus/debs" && apt-get download -q "$package" >&2)
    rm -rf "$corpus/unpacked/$package"
    dpkg-deb -x "$corpus"/debs/"${package}"_*.deb "$corpus/unpacked/$package"
    touch "$corpus/unpacked/$package/.complete"
done

game="$corpus/game"
if [ ! -e "$game/.complete" ]; then
    rm -rf "$game"
    mkdir -p "$game/sound" "$game/scripts"
    n=0
    : > "$game/MANIFEST.txt"
    while IFS= read -r -d '' file; do
        ext=${file##*.}
        ext=${ext,,}
        [ "$ext" = oga ] && ext=ogg
        name=$(printf '%05d.%s' "$n" "$ext")
        ln "$file" "$game/sound/$name" 2>/dev/null || cp "$file" "$game/sound/$name"
        printf '%s\t%s\n' "$name" "${file#"$corpus/unpacked/"}" >> "$game/MANIFEST.txt"
        n=$((n + 1))
    done < <(find "$corpus/unpacked" -type f \( -iname '*.wav' -o -iname '*.ogg' -o -iname '*.oga' -o -iname '*.flac' \) -print0 | sort -z)
    touch "$game/.complete"
fi
echo "$game"
