#!/bin/sh
# hxhost.exe play under wine: a two-second scene rendered through OpenAL's
# loopback device to a WAV, whose channels and levels are checked here with
# sox (on the Linux side: it cannot run inside wine), and the overlay drawn
# through WGL (wine needs an X display: the tests run under Xvfb).
# Usage: hxhost-play-test.sh WINE_RUN HXHOST_EXE FIXTURE SCRATCH
set -u
wine_run=$1 hxhost=$2 fixture=$3 scratch=$4
rm -rf "$scratch" && mkdir -p "$scratch" && cp -r "$fixture/." "$scratch/game" || exit 1
mkdir -p "$scratch/game/sound"
sox -n -r 44100 -b 16 -c 1 "$scratch/game/sound/tone.wav" synth 0.6 sine 440 || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
wav=$scratch/out/scene.wav
"$wine_run" "$hxhost" play --game "$scratch/game" --out "$wav" --picture "$scratch/out/scene.png" --quiet \
    >"$scratch/play.crlf" 2>&1
status=$?
tr -d '\r' <"$scratch/play.crlf" >"$scratch/play.out"
cat "$scratch/play.out"
[ "$status" = 0 ] || fail "exit $status, expected 0"
has() { grep -qF -- "$1" "$scratch/play.out" || fail "no line like \"$1\""; }
has "timing              rendered (OpenAL's loopback device), 2.02 s of scene"
has "sounds started      2 (2 play requests, 0 stop requests)"
has "drawn with WGL)"
has "problems            none"

[ -s "$scratch/out/scene.png" ] || fail "no picture"
[ "$(sox --i -c "$wav")" = 2 ] || fail "the WAV is not stereo"
[ "$(sox --i -r "$wav")" = 44100 ] || fail "the WAV is not at 44100 Hz"
# rms CHANNEL START SECONDS: the RMS amplitude of one channel over a stretch.
rms() { sox "$wav" -n trim "$2" "$3" remix "$1" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
# louder A B: A is at least ten times B (20 dB).
louder() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > 0.01 && a >= 10 * b) }'; }
l1=$(rms 1 0.2 0.4) r1=$(rms 2 0.2 0.4) l2=$(rms 1 1.2 0.4) r2=$(rms 2 1.2 0.4)
lq=$(rms 1 0.8 0.25) rq=$(rms 2 0.8 0.25)
echo "RMS left/right: on the left $l1/$r1, between $lq/$rq, on the right $l2/$r2"
louder "$l1" "$r1" || fail "the first tone is not on the left"
louder "$r2" "$l2" || fail "the second tone is not on the right"
louder "$l1" "$lq" || fail "no pause between the tones"
louder "$r2" "$rq" || fail "no pause between the tones"

[ "$failures" = 0 ] && echo "hxhost.exe play: every check held"
