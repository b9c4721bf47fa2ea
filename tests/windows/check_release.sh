#!/usr/bin/env bash
# Reads the binaries of an unpacked Windows release, for what wine cannot show:
#  - every DLL an .exe or .dll imports is in System32 of a clean Windows 10 or
#    shipped in the same folder (wine has built-in copies of DLLs Windows lacks);
#  - licenses/ holds exactly the licences of what the binaries link, as their
#    link maps and scripts/windows-licences.txt say;
#  - hxhost.exe carries its manifest (UTF-8 code page, long paths) and a version
#    resource of the project's version.
#   check_release.sh BUILD_DIR RELEASE_ROOT LICENCE_TABLE
set -euo pipefail
build=$1 root=$2 table=$3
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# DLLs every Windows 10 has in System32 (and SysWOW64), of those a program like
# these may import. Not here on purpose: compiler runtimes (libstdc++-6,
# libgcc_s_*, libwinpthread-1, vcruntime*), zlib1 and every other library DLL.
system32='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|winmm|opengl32|glu32|msvcrt|ws2_32|version|shlwapi|imm32|setupapi|dsound|uxtheme|dwmapi|bcrypt|crypt32|ntdll|avrt|ucrtbase)\.dll$|^winspool\.drv$'

binaries=$(cd "$root" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sed 's|^\./||' | sort)
[ -n "$binaries" ] || fail "no binaries in $root"
for binary in $binaries; do
    dir=$(dirname "$root/$binary")
    for dll in $(i686-w64-mingw32-objdump -p "$root/$binary" | awk '/DLL Name:/ { print $3 }'); do
        lower=$(tr 'A-Z' 'a-z' <<<"$dll")
        if grep -qE "$system32" <<<"$lower"; then continue; fi
        if [ -n "$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)" ]; then continue; fi
        fail "$binary imports $dll, which a clean Windows lacks and its folder does not ship"
    done
done

# Licence table: licence file, source, pattern.
mapfile -t rows < <(grep -vE '^(#|\s*$)' "$table")
component_of() {  # real path or "header:path" -> licence file, empty when none matches
    local row licence source pattern
    for row in "${rows[@]}"; do
        read -r licence source pattern <<<"$row"
        if [[ $pattern == header:* ]]; then
            [[ $1 == header:* ]] && grep -qE "${pattern#header:}" <<<"${1#header:}" && { echo "$licence"; return; }
        elif [[ $1 != header:* ]] && grep -qE "$pattern" <<<"$1"; then
            echo "$licence"
            return
        fi
    done
}
header_patterns=$(for row in "${rows[@]}"; do read -r _ _ p <<<"$row"; [[ $p == header:* ]] && echo "${p#header:}"; done || true)

used=$(mktemp)
trap 'rm -f "$used"' EXIT
for binary in $(sed 's|.*/||' <<<"$binaries" | sort -u); do
    map=$build/link-maps/${binary%.*}.map
    if [ ! -f "$map" ]; then
        # Not linked here: a DLL shipped as its project releases it.
        licence=$(component_of "/$binary")
        [ -n "$licence" ] && echo "$licence" >>"$used" || fail "$binary: not built here and no licence listed for it"
        continue
    fi
    for archive in $(grep -oE '^[^ (]+\.a\(' "$map" | sed 's/($//' | sort -u); do
        if [[ $archive != /* ]]; then
            # Built here: the project's own code. Its objects' headers show
            # header-only components.
            target=$(basename "$archive" .a)
            [ "$target" = objects ] && target=$(basename "$(dirname "$archive")" .dir) || target=${target#lib}
            for pattern in $header_patterns; do
                hit=$(find "$build" -path "*/CMakeFiles/$target.dir/*" -name '*.d' -exec grep -ohE "[^ ]*$pattern" {} + 2>/dev/null | head -1 || true)
                [ -n "$hit" ] && echo "$(component_of "header:$hit")" >>"$used"
            done
            continue
        fi
        real=$(realpath -m "$archive")
        licence=$(component_of "$real")
        [ -n "$licence" ] && echo "$licence" >>"$used" || fail "$binary links $real, for which no licence is listed"
    done
done
for licence in $(sort -u "$used"); do
    [ -s "$root/licenses/$licence" ] || fail "licenses/$licence is missing or empty, and a binary links its component"
done
for shipped in $(ls "$root/licenses"); do
    grep -qxF "$shipped" "$used" || fail "licenses/$shipped is shipped, but no binary links its component"
done
[ -s "$root/LICENSE" ] || fail "the project's LICENSE is missing"

# hxhost.exe's resources, as the loader reads them.
exe=$root/tools/hxhost.exe
if [ -f "$exe" ]; then
    resources=$(mktemp)
    i686-w64-mingw32-objcopy -O binary -j .rsrc "$exe" "$resources"
    version=$(sed -E 's/^hx_shared-([^-]+)-.*/\1/' "$build/dist-name.txt")
    grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' "$resources" || fail "hxhost.exe: no UTF-8 code page in its manifest"
    grep -q '<longPathAware[^>]*>true</longPathAware>' "$resources" || fail "hxhost.exe: not long-path aware"
    # The version strings are UTF-16: without their zero bytes, key and value touch.
    for key in FileVersion ProductVersion; do
        tr -d '\0' <"$resources" | grep -aq "$key$version" || fail "hxhost.exe: no $key $version"
    done
    rm -f "$resources"
else
    fail "tools/hxhost.exe is missing"
fi

[ $status = 0 ] && echo "release binaries: imports, licences and resources hold ($(echo $binaries | wc -w) binaries; licences: $(sort -u "$used" | tr '\n' ' '))"
exit $status
