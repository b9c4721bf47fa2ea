#!/usr/bin/env bash
# Runs every fuzz target listed in <build>/fuzzers/fuzzers.txt for its time
# (times SCALE), each over a copy of its committed seed corpus, and fails on
# the first crash, leak, timeout or sanitizer report.
#   fuzz/run-fuzzers.sh <fuzz build dir> [scale]
set -euo pipefail

build=${1:?fuzz build directory}
scale=${2:-1}
manifest="$build/fuzzers/fuzzers.txt"
[ -f "$manifest" ] || { echo "no fuzz targets in $build"; exit 1; }

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

status=0
while read -r name seconds corpus; do
    [ -n "$name" ] || continue
    work="$build/fuzz-work/$name"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    cp -r "$corpus"/. "$work/corpus/"
    time=$((seconds * scale))
    echo "== fuzzing $name for ${time}s (seeds: $corpus)"
    if ! "$build/fuzzers/$name" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
            >"$work/log.txt" 2>&1; then
        tail -n 60 "$work/log.txt"
        echo "== $name FAILED; inputs in $work/artifacts/"
        status=1
        break
    fi
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: " "$work/log.txt" | tail -n 3
    echo "== $name clean"
done <"$manifest"
exit $status
