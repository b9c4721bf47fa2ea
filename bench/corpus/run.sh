#!/bin/bash
# make bench-corpus: the client's forced load of a real corpus (bench/corpus/fetch.sh)
# against the audio library's own reader decoding the same files on as many threads as
# the machine has cores (the parallel floor), and on 2 cores; the load's peak and steady
# memory against the decoded 16-bit samples; every refused file with its reason, as
# hxhost check gives it. Medians of 3 runs, page cache warm. Usage: run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
game=$("$here/fetch.sh")
export ALSOFT_DRIVERS=null

# One definition per file; every tenth also names three other files in a list (files
# named again come from the cache).
files=("$game"/sound/*)
count=${#files[@]}
{
    echo '"sounds" { "attenuations" { "ATTN_NORM" "0.8" } "SoundDefs" {'
    for ((i = 0; i < count; i++)); do
        name=${files[i]##*/}
        if ((i % 10 == 0)); then
            a=${files[(i * 7 + 1) % count]##*/} b=${files[(i * 13 + 2) % count]##*/} c=${files[(i * 31 + 3) % count]##*/}
            echo "\"c$i\" { \"clips\" { \"1\" \"$name\" \"2\" \"$a\" \"3\" \"$b\" \"4\" \"$c\" } }"
        else
            echo "\"c$i\" { \"clip\" \"$name\" }"
        fi
    done
    echo '} }'
} > "$game/scripts/sounds.txt"

# field NAME LINE: the value of NAME=... in LINE
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<< "$2"; }
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
# turns THREADS PIN: 3 rounds, each the floor on THREADS threads then the load, in turns (the
# machine's other work falls on both alike); sets floor, load (median seconds) and loadLine
turns() {
    local threads=$1 pin=$2 floors=() loads=() line
    for _ in 1 2 3; do
        line=$($pin "$build/hx_corpus_load" floor "$game" "$threads" 2>/dev/null)
        floors+=("$(field seconds "$line")")
        loadLine=$($pin "$build/hx_corpus_load" load "$game" 2>/dev/null)
        loads+=("$(field seconds "$loadLine")")
    done
    floor=$(median "${floors[@]}")
    load=$(median "${loads[@]}")
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v a="$1" 'BEGIN { printf "%.0f MiB", a / 1048576 }'; }

cores=$(nproc)
cat /dev/null "${files[@]}" > /dev/null  # warm the page cache
echo "corpus: $count files, $(du -shL "$game/sound" | cut -f1) on disk, $game"
for setting in "$cores:" "2:taskset -c 0,1"; do
    n=${setting%%:*}
    turns "$n" "${setting#*:}"
    echo "$n cores: load $load s (workers $(field workers "$loadLine")), audio library's reader on $n threads $floor s: ratio $(ratio "$load" "$floor")"
    # Memory from the load on every core.
    [ "$n" = "$cores" ] && memoryLine=$loadLine
done
loadLine=$memoryLine
decoded=$(field decoded_bytes "$loadLine")
before=$(field rss_before "$loadLine")
peak=$(field peak_rss "$loadLine")
steady=$(field steady_rss "$loadLine")
echo "decoded 16-bit samples $(mib "$decoded") ($(field loaded "$loadLine") of $(field files "$loadLine") files loaded)"
echo "memory before the load (fixed overhead) $(mib "$before"); peak $(mib "$peak"), steady $(mib "$steady")"
echo "peak - fixed: $(ratio $((peak - before)) "$decoded") x the samples; steady - fixed: $(ratio $((steady - before)) "$decoded") x"
echo "refused files (hxhost check):"
report=$("$build/hxhost" check --game "$game" 2>/dev/null || true)
grep -E '^  error \[clip-' <<< "$report" | sed 's/^  error /  /' || echo "  none"
