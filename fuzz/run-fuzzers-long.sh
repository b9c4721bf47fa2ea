#!/usr/bin/env bash
# The long campaign: every fuzz target at once, in libFuzzer's fork mode,
# sharing the cores, for hours. Each target's corpus lives on in
#   <dir>/<target>/corpus
# (seeded from the committed corpus on the first run), so a later run
# resumes where the last one stopped. Crashes, timeouts and out-of-memory
# inputs are kept in <dir>/<target>/artifacts/ and the run goes on; the
# script fails at the end if any target left one.
#   fuzz/run-fuzzers-long.sh <fuzz build dir> [seconds] [cores] [dir] [targets...]
# seconds: per target (default 4 hours); cores: all of them (default nproc),
# shared out evenly; dir: default <build>/fuzz-long; targets: default all.
set -euo pipefail

build=${1:?fuzz build directory}
seconds=${2:-14400}
cores=${3:-$(nproc)}
dir=${4:-$build/fuzz-long}
shift $(($# < 4 ? $# : 4))
manifest="$build/fuzzers/fuzzers.txt"
[ -f "$manifest" ] || { echo "no fuzz targets in $build"; exit 1; }

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=32
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

declare -a names=() flagsOf=() corpusOf=()
while read -r name _seconds corpus flags; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    names+=("$name")
    corpusOf+=("$corpus")
    flagsOf+=("$flags")
done <"$manifest"
[ ${#names[@]} -gt 0 ] || { echo "no such targets: $*"; exit 1; }
per=$((cores / ${#names[@]}))
[ "$per" -ge 1 ] || per=1

declare -a pids=()
for i in "${!names[@]}"; do
    name=${names[i]}
    work="$dir/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    [ -n "$(ls -A "$work/corpus")" ] || cp -r "${corpusOf[i]}"/. "$work/corpus/"
    echo "== $name: $per jobs for ${seconds}s, corpus $work/corpus ($(ls "$work/corpus" | wc -l) inputs)"
    # shellcheck disable=SC2086 # flags are separate words
    "$build/fuzzers/$name" ${flagsOf[i]} -fork="$per" -ignore_crashes=1 -ignore_timeouts=1 \
        -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
        >>"$work/log.txt" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!names[@]}"; do
    wait "${pids[i]}" || true
    work="$dir/${names[i]}"
    # Fork mode's last status line: executions, edges, features, corpus.
    last=$(grep -E "^#[0-9]+: cov: " "$work/log.txt" | tail -n 1 || true)
    found=$(find "$work/artifacts" -type f | wc -l)
    echo "== ${names[i]}: ${last:-no status line} | $found findings in $work/artifacts"
    [ "$found" -eq 0 ] || status=1
done
exit $status
