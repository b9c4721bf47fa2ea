#!/bin/sh
# hxhost.exe check and play under wine on games in folders with non-ASCII
# names (accented, Cyrillic), given with --game and as the working directory,
# whose clips have non-ASCII names in UTF-8 scripts: every path is found and
# printed in UTF-8, and the default outputs are named after the folder.
# Usage: hxhost-names-test.sh WINE_RUN HXHOST_EXE FIXTURE SCRATCH
set -u
wine_run=$1 hxhost=$2 fixture=$3 scratch=$4
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run OUT ARGS...: hxhost.exe ARGS in the current folder, CR LF made LF; the exit status last.
run() {
    out=$1
    shift
    "$wine_run" "$hxhost" "$@" >"$out.crlf" 2>&1
    got=$?
    tr -d '\r' <"$out.crlf" >"$out"
    printf "== hxhost.exe %s (exit %s)\n" "$*" "$got" && cat "$out"
    return $got
}
has() { grep -qxF -- "$2" "$1" || fail "$1: no line \"$2\""; }

for folder in "My Mod (Café)" "Мой мод"; do
    game=$scratch/$folder
    cp -r "$fixture/." "$game" || exit 1
    mkdir -p "$game/sound/voice"
    sox -n -r 44100 -b 16 -c 1 "$game/sound/voice/héllo 1.wav" synth 0.6 sine 440 || exit 1
    sox -n -r 44100 -b 16 -c 1 "$game/sound/голос.wav" synth 0.3 sine 660 || exit 1
    cat >"$game/scripts/sounds.txt" <<'SCRIPT'
"sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" }
    "SoundDefs"
    {
        "tone"  { "attn" "ATTN_NORM"  "clip" "voice/héllo 1.wav" }
        "voice" { "attn" "ATTN_NORM"  "clip" "голос.wav" }
    }
}
SCRIPT
    windows=$(printf 'Z:%s' "$game" | tr / '\\')
    (cd "$scratch" && run "$game.check-given" check --game "$game") || fail "$folder: check --game failed"
    has "$game.check-given" "hxhost check: $windows"
    has "$game.check-given" "      near  voice/héllo 1.wav"
    has "$game.check-given" "      near  голос.wav"
    has "$game.check-given" "problems: 0 errors, 0 warnings"
    (cd "$game" && run "$game.check-here" check) || fail "$folder: check in the game folder failed"
    has "$game.check-here" "hxhost check: $windows"
    has "$game.check-here" "problems: 0 errors, 0 warnings"
    (cd "$game" && run "$game.play" play --quiet) || fail "$folder: play in the game folder failed"
    has "$game.play" "hxhost play: $folder"
    has "$game.play" "  game                $windows"
    has "$game.play" "  picture             $windows\\out\\$folder.png (320x240, frame at 0.50 s, top view, drawn with WGL)"
    has "$game.play" "  problems            none"
    [ -s "$game/out/$folder.png" ] || fail "$folder: no picture out/$folder.png"
    [ "$(sox --i -c "$game/out/$folder.wav")" = 2 ] || fail "$folder: no stereo WAV out/$folder.wav"
done
[ "$failures" = 0 ] && echo "hxhost.exe names: every case held"
