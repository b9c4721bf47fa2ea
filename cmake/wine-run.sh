#!/usr/bin/env bash
# Runs a Windows program under wine in a 32-bit prefix of the build tree,
# with the DLLs of DLLDIR
# (hx_shared.dll, OpenAL32.dll, filesystem_stdio.dll) on its search path.
# Usage: wine-run.sh PREFIX DLLDIR PROGRAM ARGS...
set -euo pipefail
prefix=$1
dlls=$2
shift 2
# No debugger on a crash (the program ends and the test fails at once) and no
# sound card drivers of wine's own: OpenAL plays through its null or wave driver.
export WINEARCH=win32 WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d;winealsa.drv,winepulse.drv,wineoss.drv=d"
# Wine shows the Linux root as drive Z:.
export WINEPATH="Z:${dlls//\//\\}"
# The prefix is made once, by whichever test comes first. The tests share one
# wine server, started here before any program and kept for a minute after the
# last one ends; wine's own services start with it, away from the program's
# output: they outlive the program and would hold its pipes open.
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
        wineboot --init >/dev/null 2>&1 </dev/null
        wineserver -w
        touch "$prefix/.ready"
    fi
    if wineserver -p60 >/dev/null 2>&1 9>&-; then
        wineboot >/dev/null 2>&1 </dev/null 9>&- || true
    fi
) 9>"$prefix.lock"
exec wine "$@"
