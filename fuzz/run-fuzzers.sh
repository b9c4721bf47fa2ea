#!/usr/bin/env bash
# Runs every fuzz target listed in <build>/fuzzers/fuzzers.txt for its time
# (times SCALE), each over a copy of its committed seed corpus, and fails on
# the first crash, leak, timeout or sanitizer report. Prints each target's
# executions per second.
#   fuzz/run-fuzzers.sh <fuzz build dir> [scale] [targets...]   (default: every target)
#
# Before fuzzing, a target that logs its inputs (HX_FUZZ_ORDER_LOG) runs its
# seeds twice, forward and backward: every input must make the library do
# the same in both orders, so nothing one input leaves behind reaches the next.
set -euo pipefail

build=${1:?fuzz build directory}
scale=${2:-1}
shift $(($# < 2 ? $# : 2))
manifest="$build/fuzzers/fuzzers.txt"
[ -f "$manifest" ] || { echo "no fuzz targets in $build"; exit 1; }

# A 32 MiB quarantine (not 256) still catches a use after free within an
# input, and keeps the resident set, and the page faults, small.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=32
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# order_check <binary> <work dir> <seed files...>
order_check() {
    local binary=$1 work=$2
    shift 2
    local -a forward=("$@") backward=()
    for ((i = ${#forward[@]} - 1; i >= 0; i--)); do backward+=("${forward[i]}"); done
    rm -f "$work/order-forward.txt" "$work/order-backward.txt"
    HX_FUZZ_ORDER_LOG="$work/order-forward.txt" "$binary" "${forward[@]}" >"$work/order.log" 2>&1 || return 1
    [ -f "$work/order-forward.txt" ] || return 0  # the target does not log
    HX_FUZZ_ORDER_LOG="$work/order-backward.txt" "$binary" "${backward[@]}" >>"$work/order.log" 2>&1 || return 1
    if ! diff <(sort "$work/order-forward.txt") <(sort "$work/order-backward.txt") >"$work/order-diff.txt"; then
        echo "inputs did differently by order (input hash, output hash):"
        cat "$work/order-diff.txt"
        return 1
    fi
    echo "== $(basename "$binary"): same results in both orders ($(wc -l <"$work/order-forward.txt") seeds)"
}

status=0
while read -r name seconds corpus flags; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    work="$build/fuzz-work/$name"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    cp -r "$corpus"/. "$work/corpus/"
    time=$((seconds * scale))
    binary="$build/fuzzers/$name"
    # shellcheck disable=SC2086 # flags are separate words
    if ! order_check "$binary" "$work" $flags "$corpus"/*; then
        tail -n 30 "$work/order.log"
        echo "== $name FAILED its order check"
        status=1
        break
    fi
    echo "== fuzzing $name for ${time}s (seeds: $corpus)"
    # shellcheck disable=SC2086
    if ! "$binary" $flags -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
            >"$work/log.txt" 2>&1; then
        tail -n 60 "$work/log.txt"
        echo "== $name FAILED; inputs in $work/artifacts/"
        status=1
        break
    fi
    grep -E "^stat::peak_rss_mb|cov: " "$work/log.txt" | tail -n 2
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
    echo "   $runs executions, $(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log.txt") exec/s"
    echo "== $name clean"
done <"$manifest"
exit $status
