#!/bin/sh
# hxhost.exe check under wine on a clean game and a broken one: exit status
# and the lines a modder reads. The clips are made here, on the Linux side
# (sox cannot run inside wine).
# Usage: hxhost-check-test.sh WINE_RUN HXHOST_EXE FIXTURES SCRATCH
set -u
wine_run=$1 hxhost=$2 fixtures=$3 scratch=$4
rm -rf "$scratch" && mkdir -p "$scratch" && cp -r "$fixtures/good" "$fixtures/broken" "$scratch/" || exit 1
tone() { mkdir -p "$(dirname "$1")" && sox -n -r 22050 -b 16 -c "$2" "$1" synth 0.2 sine 440 || exit 1; }
tone "$scratch/good/sound/doors/open.wav" 1
tone "$scratch/good/sound/doors/close.wav" 1
tone "$scratch/good/sound/ambient/wind.wav" 2
tone "$scratch/broken/sound/doors/open.wav" 1
printf 'not a sound file\n' >"$scratch/broken/sound/noise.wav"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run NAME STATUS ARGS...: hxhost.exe check ARGS, which must end with STATUS.
run() {
    name=$1 want=$2
    shift 2
    "$wine_run" "$hxhost" check "$@" >"$scratch/$name.crlf" 2>"$scratch/$name.err"
    got=$?
    # A Windows program's text output ends its lines with CR LF.
    tr -d '\r' <"$scratch/$name.crlf" >"$scratch/$name.out"
    echo "== hxhost.exe check $* (exit $got)"
    cat "$scratch/$name.out" "$scratch/$name.err"
    [ "$got" = "$want" ] || fail "$name: exit $got, expected $want"
}
# has NAME TEXT: the output of run NAME holds the line TEXT (fixed string).
has() { grep -qxF -- "$2" "$scratch/$1.out" || fail "$1: no line \"$2\""; }
has_part() { grep -qF -- "$2" "$scratch/$1.out" || fail "$1: nothing like \"$2\""; }

run good 0 --game "$scratch/good" --script scripts/extra.txt
has good "scripts: scripts/sounds.txt, scripts/extra.txt"
has good "sound table (4 sounds)"
has good "   1  amb.wind    [scripts/sounds.txt:8]"
has good "      near  ambient/wind.wav"
has good "   3  door.close    [scripts/extra.txt:5]"
has good "      channel CHAN_BODY (4)   attn 1.25 (ATTN_STATIC)   vol 1.00 far 1.00   pitch 1.00..1.00   looped"
has good "problems: 0 errors, 0 warnings"

run broken 1 --game "$scratch/broken" --script scripts/extra.txt
has broken "sound table (5 sounds)"
has_part broken "error [attn-missing] scripts/sounds.txt:8 door.close: "
has_part broken "error [clip-missing] scripts/sounds.txt:9 alarm: near clip \"alarm.wav\" did not load"
has_part broken "error [blend-missing] scripts/sounds.txt:11 knock: "
has_part broken "error [parse-error] scripts/extra.txt:1: "
has_part broken "error [clip-undecodable] scripts/sounds.txt:10 noise: near clip \"noise.wav\" did not load: sound/noise.wav is there, but the audio library cannot decode it"
has broken "problems: 6 errors, 0 warnings"

run json 1 --game "$scratch/broken" --json
has_part json '"kind": "clip-undecodable"'

# Windows' own help and defaults: no demo game to fall back on, no --realtime (refused here).
mkdir -p "$scratch/no-game"
(cd "$scratch/no-game" && run no-game 2)
grep -qF "hxhost: no game directory: the current directory holds no scripts/sounds.txt; give one with --game DIR" \
    "$scratch/no-game.err" || fail "no-game: not told that no game directory was given"
for topic in "" play check; do
    "$wine_run" "$hxhost" help $topic | tr -d '\r' >"$scratch/help.out" || fail "help $topic failed"
    grep -qF -e "--realtime" -e "demo" "$scratch/help.out" && fail "help $topic names --realtime or the demo"
    grep -qF -e "--game DIR" "$scratch/help.out" || fail "help $topic: no --game DIR"
done

# A backslash separates folders on Windows: the clip loads here, and the
# warning says where it will not.
mkdir -p "$scratch/backslash/scripts"
tone "$scratch/backslash/sound/doors/open.wav" 1
printf '"sounds" { "attenuations" { } "SoundDefs" { "door" { "clip" "doors\\open.wav" } } }\n' \
    >"$scratch/backslash/scripts/sounds.txt"
run backslash 0 --game "$scratch/backslash"
has_part backslash 'warning [backslash] scripts/sounds.txt:1 door: near clip "doors\open.wav" has backslashes: it loads here, but not on Linux servers; separate folders with "/"'
has backslash "problems: 0 errors, 1 warnings"

[ "$failures" = 0 ] && echo "hxhost.exe check: every case held"
