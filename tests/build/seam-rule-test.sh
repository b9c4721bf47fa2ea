#!/bin/sh
# The build's seam rule on small trees: an audio-library include outside
# src/audio/ fails it with the file named; inside, or in a listed exception, not.
# usage: seam-rule-test.sh SOURCE_DIR
set -eu
rule=$1/cmake/SeamRule.cmake
work=$(mktemp -d "${TMPDIR:-/tmp}/hx-seam-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/audio" "$work/src/sound/client" "$work/bench"
echo '#include <SFML/Audio/Sound.hpp>' > "$work/src/audio/Voice.cpp"
echo '#include <SFML/Audio/SoundBuffer.hpp>' > "$work/bench/Floor.cpp"
cmake -DSOURCE_DIR="$work" -P "$rule" || { echo "FAIL: a clean tree was refused"; exit 1; }
echo '  #  include "AL/al.h"' > "$work/src/sound/client/Voices.cpp"
if cmake -DSOURCE_DIR="$work" -P "$rule" 2>"$work/err"; then
    echo "FAIL: an OpenAL include in src/sound passed"; exit 1
fi
grep -q "src/sound/client/Voices.cpp" "$work/err" || { echo "FAIL: the breach is not named: $(cat "$work/err")"; exit 1; }
echo "seam rule: every check held"
