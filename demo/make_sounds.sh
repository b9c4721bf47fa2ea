#!/usr/bin/env bash
# Makes the demo game's clips and music with sox, flac and oggenc. Nothing it
# makes is committed: it runs before every `make demo` and does nothing when
# its output is newer than this script.
#   usage: demo/make_sounds.sh [SOUND_DIR]   (default: the sound folder beside it)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/sound}"
stamp="$out/.generated"
if [ -f "$stamp" ] && [ "$stamp" -nt "$0" ]; then exit 0; fi

for tool in sox flac oggenc; do
    command -v "$tool" >/dev/null || { echo "make_sounds.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"/{beep,engine,bell,chime,ui,ambient,step,fx,music}

mono() { sox -V1 -n -r 22050 -b 16 -c 1 "$@"; }
stereo() { sox -V1 -n -r 44100 -b 16 -c 2 "$@"; }
to_flac() { flac -s -f --best -o "$2" "$1"; }
to_ogg() { oggenc -Q -q 3 -o "$2" "$1"; }

# Three beeps for a clip list (one is drawn at random for each play).
mono "$out/beep/beep1.wav" synth 0.22 sine 660 fade 0.005 0.22 0.08 gain -3
mono "$out/beep/beep2.wav" synth 0.22 sine 880 fade 0.005 0.22 0.08 gain -3
mono "$out/beep/beep3.wav" synth 0.22 sine 990 fade 0.005 0.22 0.08 gain -3

# An engine hum that loops without a seam: whole periods in one second.
mono "$out/engine/engine_loop.wav" synth 1.0 sawtooth 70 sawtooth mix 105 tremolo 12 40 lowpass 1200 norm -6

# A bell, near and far: the far one muffled and washed in reverb (FLAC).
mono "$tmp/bell.wav" synth 1.6 sine 523.25 sine mix 1046.5 sine mix 1567.98 fade l 0 1.6 1.5 gain -3
mono "$tmp/bell_far.wav" synth 1.6 sine 523.25 sine mix 1046.5 fade l 0 1.6 1.5 lowpass 600 reverb 70 gain -2
to_flac "$tmp/bell.wav" "$out/bell/bell_near.flac"
to_flac "$tmp/bell_far.wav" "$out/bell/bell_far.flac"

# A chime and the sparkle that its "blend" starts with it (Ogg Vorbis).
mono "$out/chime/chime.wav" synth 0.7 sine 1318.5 sine mix 1975.5 fade l 0 0.7 0.65 gain -4
mono "$tmp/sparkle.wav" synth 0.9 sine 2637-3520 tremolo 24 80 fade 0 0.9 0.6 gain -10
to_ogg "$tmp/sparkle.wav" "$out/chime/sparkle.ogg"

# A click, and a stereo one for the local variant.
mono "$out/ui/click.wav" synth 0.05 square 1400 fade 0 0.05 0.04 gain -12
sox -n -r 22050 -b 16 -c 2 "$out/ui/click_local.wav" synth 0.06 square 1000 square 1060 fade 0 0.06 0.05 gain -12

# Stereo wind: heard at the listener, never positioned (Ogg Vorbis).
stereo "$tmp/wind.wav" synth 3.0 brownnoise brownnoise lowpass 500 tremolo 0.3333 60 gain -6
to_ogg "$tmp/wind.wav" "$out/ambient/wind.ogg"

# Footsteps: three thuds, drawn at random with a pitch range.
for i in 1 2 3; do
    mono "$out/step/step$i.wav" synth 0.14 brownnoise fade 0 0.14 0.12 lowpass $((250 + 80 * i)) norm -2
done

# For the added script and the included file.
mono "$out/fx/zap.wav" synth 0.35 sine 1800-200 fade 0 0.35 0.12 gain -4
mono "$tmp/drone.wav" synth 2.0 sine 110 sine mix 165 tremolo 0.5 30 gain -6
to_flac "$tmp/drone.wav" "$out/ambient/drone.flac"

# Two pieces of music, eight seconds each, looped by the scene: a calm
# arpeggio (FLAC) and a driving one (WAV, since music is looked up as
# .flac, .mp3 and then .wav).
notes() {  # notes OUTPUT LENGTH NOTE...
    local output="$1" length="$2"; shift 2
    local parts=() n=0
    for note in "$@"; do
        sox -n -r 44100 -b 16 -c 2 "$tmp/note$n.wav" synth "$length" pluck "$note" fade 0 "$length" 0.05
        parts+=("$tmp/note$n.wav"); n=$((n + 1))
    done
    sox "${parts[@]}" "$output"
}
notes "$tmp/calm_notes.wav" 0.5 C4 E4 G4 C5 G4 E4 C4 G3 A3 C4 E4 A4 E4 C4 A3 E3
sox "$tmp/calm_notes.wav" "$tmp/calm.wav" reverb 50 gain -22
to_flac "$tmp/calm.wav" "$out/music/calm.flac"
notes "$tmp/drive_notes.wav" 0.25 A2 A3 E3 A3 C3 A3 E3 A3 G2 G3 D3 G3 B2 G3 D3 G3 F2 F3 C3 F3 A2 F3 C3 F3 E2 E3 B2 E3 G#2 E3 B2 E3
sox "$tmp/drive_notes.wav" "$out/music/drive.wav" overdrive 8 gain -26 rate 22050

touch "$stamp"
echo "demo sounds made in $out"
