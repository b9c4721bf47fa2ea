#!/usr/bin/env bash
# What the tests and the fuzz seeds reach of src/, from a tree built with
# -DHX_COVERAGE=ON (clang's source-based coverage): runs the whole ctest
# suite and every fuzz target over its committed corpus, merges the
# profiles, and writes
#   <tree>/coverage/html/index.html   the report, line by line
#   <tree>/coverage/summary.txt       line, function and branch coverage of src/, per file
#   <tree>/coverage/unreached.txt     the functions of src/ that nothing calls
#   scripts/coverage-report.sh <tree> [ctest jobs]
set -euo pipefail

tree=${1:?coverage tree}
jobs=${2:-$(nproc)}
tree=$(cd "$tree" && pwd)
out="$tree/coverage"
profdata=llvm-profdata-19
cov=llvm-cov-19
source=$(cd "$(dirname "$0")/.." && pwd)

rm -rf "$out" && mkdir -p "$out/profiles"
# One file per process and module: tests run side by side, and the library
# is instrumented apart from the programs that load it.
export LLVM_PROFILE_FILE="$out/profiles/%p-%m.profraw"

echo "== coverage: test suite"
(cd "$tree" && sh "$source/scripts/headless.sh" \
    ctest -j"$jobs" --timeout 600 --output-on-failure >"$out/ctest.log" 2>&1) ||
    { tail -n 40 "$out/ctest.log"; echo "== coverage: the suite failed (see $out/ctest.log)"; exit 1; }
grep -E "tests passed|tests failed" "$out/ctest.log" || true

echo "== coverage: fuzz seeds"
while read -r name _seconds corpus flags; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # flags are separate words
    "$tree/fuzzers/$name" $flags "$corpus"/* >"$out/$name.log" 2>&1 ||
        { tail -n 20 "$out/$name.log"; echo "== coverage: $name failed on its seeds"; exit 1; }
done <"$tree/fuzzers/fuzzers.txt"

# A test that kills a child leaves a cut profile behind: it is skipped, not fatal.
"$profdata" merge -sparse -failure-mode=warn "$out"/profiles/*.profraw -o "$out/all.profdata" 2>"$out/merge.log"

# Every instrumented binary that ran: the library, the tests, the tools, the fuzzers.
objects=()
while IFS= read -r file; do
    if [ ${#objects[@]} -eq 0 ]; then objects+=("$file"); else objects+=(-object "$file"); fi
done < <(find "$tree" -type f \( -name '*.so' -o -perm -u+x \) ! -name '*.sh' ! -path '*/CMakeFiles/*' \
             ! -path "$out/*" -exec sh -c 'readelf -S "$1" 2>/dev/null | grep -q __llvm_covmap' _ {} \; -print | sort)

# src/ only: the library's own code.
"$cov" show "${objects[@]}" -instr-profile="$out/all.profdata" -format=html -show-branches=count \
    -output-dir="$out/html" "$source/src" >/dev/null
"$cov" report "${objects[@]}" -instr-profile="$out/all.profdata" "$source/src" >"$out/summary.txt"
"$cov" export "${objects[@]}" -instr-profile="$out/all.profdata" -format=text "$source/src" >"$out/export.json"

python3 - "$out/export.json" "$source/src/" >"$out/unreached.txt" <<'EOF'
import json, subprocess, sys
data = json.load(open(sys.argv[1]))
prefix = sys.argv[2]
seen = {}
for d in data["data"]:
    for f in d["functions"]:
        files = [n for n in f["filenames"] if n.startswith(prefix)]
        if not files:
            continue
        # One function compiled into several binaries counts once, reached if any reached it.
        key = (files[0], f["name"])
        seen[key] = seen.get(key, 0) + f["count"]
unreached = sorted(key for key, count in seen.items() if count == 0)
names = subprocess.run(["llvm-cxxfilt-19"], input="\n".join(n for _, n in unreached), capture_output=True,
                       text=True, check=True).stdout.splitlines()
for (file, _), name in zip(unreached, names):
    print(f"{file[len(prefix):]}: {name}")
EOF

echo "== coverage of src/ (lines, functions, branches): $out/summary.txt"
tail -n 1 "$out/summary.txt"
echo "== $(wc -l <"$out/unreached.txt") functions of src/ nothing reaches: $out/unreached.txt"
echo "== report: $out/html/index.html"
