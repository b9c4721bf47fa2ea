#!/usr/bin/env bash
# Runs a Windows program under wine in a 32-bit prefix of the build tree
# (made once, by whichever test comes first). Usage: wine-run.sh PREFIX PROGRAM ARGS...
set -euo pipefail
prefix=$1
shift
export WINEARCH=win32 WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.ready" ]; then
            wineboot --init >/dev/null 2>&1
            wineserver -w
            touch "$prefix/.ready"
        fi
    ) 9>"$prefix.lock"
fi
exec wine "$@"
