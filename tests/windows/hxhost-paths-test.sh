#!/bin/sh
# hxhost.exe under wine with the paths Windows allows beyond the plain form
# (a game folder whose scripts lie past 260 characters, given plainly and
# as \\?\ path; an --out path past 260 characters), and its spectrogram call:
# a stand-in sox on the search path records the arguments it received, and
# fails when asked to.
# Usage: hxhost-paths-test.sh WINE_RUN_SH WINE_PREFIX HXHOST_EXE FAKE_SOX_DIR FIXTURES SCRATCH
set -u
wine_run_sh=$1 prefix=$2 hxhost=$3 fake_sox=$4 fixtures=$5 scratch=$6
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
# run OUT PATH_DIR ARGS...: hxhost.exe ARGS with PATH_DIR on the search path, CR LF made LF.
run() {
    out=$1 path_dir=$2
    shift 2
    "$wine_run_sh" "$prefix" "$path_dir" "$hxhost" "$@" >"$out.crlf" 2>&1
    got=$?
    tr -d '\r' <"$out.crlf" >"$out"
    printf "== hxhost.exe %s (exit %s)\n" "$*" "$got" && cat "$out"
    return $got
}
has() { grep -qxF -- "$2" "$1" || fail "$1: no line \"$2\""; }
has_part() { grep -qF -- "$2" "$1" || fail "$1: nothing like \"$2\""; }
empty_dir=$scratch/empty && mkdir -p "$empty_dir"

# A game folder of 244 characters: its scripts lie past 260.
pad=$((244 - ${#scratch} - 1))
[ "$pad" -gt 0 ] || { echo "FAIL: scratch path too long for the case"; exit 1; }
game=$scratch/$(printf "%${pad}s" | tr ' ' g)
cp -r "$fixtures/good" "$game" || exit 1
for given in "$game" "\\\\?\\$(windows "$game")"; do
    run "$scratch/long-check" "$empty_dir" check --game "$given"
    has "$scratch/long-check" "hxhost check: $(windows "$game")"
    has "$scratch/long-check" "sound table (3 sounds)"
done

# Play with a short game of its own, named with a space (the default title).
game="$scratch/My Game"
cp -r "$fixtures/play" "$game" && mkdir -p "$game/sound" || exit 1
sox -n -r 44100 -b 16 -c 1 "$game/sound/tone.wav" synth 0.6 sine 440 || exit 1
long_out=$scratch/$(printf '%130s' | tr ' ' o)/$(printf '%130s' | tr ' ' p)/scene.wav
run "$scratch/long-out" "$empty_dir" play --game "$game" --out "$long_out" --picture "$scratch/a.png" --quiet ||
    fail "play with a long --out failed"
[ "$(sox --i -c "$long_out")" = 2 ] || fail "no WAV at the long --out path"
has "$scratch/long-out" "  spectrogram         not made: sox is not on the search path"
[ -e "${long_out%.wav}.spectrogram.png" ] && fail "an empty spectrogram was left beside the long --out path"

out_dir="$scratch/out dir"
export HX_FAKE_SOX_LOG="$scratch/sox-arguments.txt"
run "$scratch/sox" "$fake_sox" play --game "$game" --out "$out_dir/scene.wav" --picture "$scratch/b.png" --quiet ||
    fail "play with sox failed"
spectrogram=$(windows "$out_dir/scene.spectrogram.png")
has "$scratch/sox" "  spectrogram         $spectrogram"
has "$HX_FAKE_SOX_LOG" "My Game"
has "$HX_FAKE_SOX_LOG" "$spectrogram"
has "$HX_FAKE_SOX_LOG" "$(windows "$out_dir/scene.wav")"

rm -f "$out_dir/scene.spectrogram.png"
HX_FAKE_SOX_EXIT=3 run "$scratch/sox-fails" "$fake_sox" play --game "$game" --out "$out_dir/scene.wav" \
    --picture "$scratch/c.png" --quiet
[ $? = 1 ] || fail "a failed sox did not make the run's exit status 1"
has "$scratch/sox-fails" "  spectrogram         not written: sox failed (exit status 3)"
has_part "$scratch/sox-fails" "spectrogram: sox failed (exit status 3)"
[ -e "$out_dir/scene.spectrogram.png" ] && fail "a failed sox left its empty spectrogram"

[ "$failures" = 0 ] && echo "hxhost.exe paths: every case held"
