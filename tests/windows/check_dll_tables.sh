#!/usr/bin/env bash
# hx_shared.dll exports only CreateInterface and imports only Windows system
# DLLs and OpenAL32.dll (the compiler's runtime and the codecs are inside it).
set -euo pipefail
dll=$1
tables=$(i686-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$tables" | sed -nE 's/^\s+\[ *[0-9]+\] (.+)$/\1/p')
if [ "$exports" != "CreateInterface" ]; then
    echo "exports: $exports"
    exit 1
fi
allowed='^(KERNEL32|msvcrt|OPENGL32|WINMM|USER32|GDI32|ADVAPI32|ole32|SHELL32|OpenAL32)\.(dll|DLL)$'
status=0
while read -r name; do
    if ! grep -qiE "$allowed" <<<"$name"; then
        echo "unexpected import: $name"
        status=1
    fi
done < <(grep 'DLL Name:' <<<"$tables" | awk '{print $3}')
echo "exports: CreateInterface; imports: $(grep 'DLL Name:' <<<"$tables" | awk '{print $3}' | tr '\n' ' ')"
exit $status
