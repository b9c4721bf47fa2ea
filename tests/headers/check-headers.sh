#!/bin/sh
# Compiles every public header alone, then the calling-convention and
# namespaced-names checks, with one compiler in the language modes a game
# module may use:
#   check-headers.sh gcc|gcc-i386|mingw|clang-msvc COMPILER SOURCE_DIR WORK_DIR
# gcc: the Linux compiler (C++11 and C++14); gcc-i386: the same, 32-bit;
# mingw: MinGW-w64 for 32-bit Windows; clang-msvc: clang for Microsoft's ABI
# (i686-pc-windows-msvc), with MinGW's standard library headers standing in
# for Microsoft's, which this machine lacks (clang's own compiler headers
# replace GCC's). The simulator's header is not compiled there: its library
# is built by GCC or MinGW, and a program of Microsoft's ABI cannot link it.
set -eu
kind=$1 cxx=$2 source=$3 work=$4
mkdir -p "$work"
rtd=-mrtd
headers="$source/include/*.h $source/host/public/*.h"
case $kind in
    gcc) target="" modes="c++11 c++14" rtd="" ;;
    gcc-i386) target="-m32" modes="c++11 c++14" ;;
    mingw) target="" modes="c++11 c++14" ;;
    clang-msvc)
        mingw=${HX_MINGW_CXX:-i686-w64-mingw32-g++-posix}
        # MinGW's include search list, in order.
        stdinc=$(echo | "$mingw" -xc++ -E -v - 2>&1 |
            sed -n '/^#include <...> search starts here:/,/^End of search list./p' |
            sed '1d;$d' | grep -v '/lib/gcc/.*/include\(-fixed\)\?$' | sed 's/^ */-isystem /' | tr '\n' ' ')
        [ -n "$stdinc" ] || { echo "FAIL: no include list from $mingw"; exit 1; }
        target="--target=i686-pc-windows-msvc -nostdinc++ -nostdlibinc $stdinc"
        modes="c++14" headers="$source/include/*.h" ;;
    *) echo "unknown compiler kind $kind"; exit 2 ;;
esac
warnings="-Wall -Wextra -Werror -pedantic-errors"
includes="-I$source/include -I$source/host/public"
failed=0
for mode in $modes; do
    for header in $headers; do
        name=$(basename "$header")
        printf '#include "%s"\n#include "%s"\n' "$name" "$name" > "$work/$name.cpp"
        # shellcheck disable=SC2086
        if ! "$cxx" $target -std=$mode $warnings $includes -fsyntax-only "$work/$name.cpp"; then
            echo "FAIL: $name alone as $mode ($kind)"; failed=1
        fi
    done
    # shellcheck disable=SC2086
    "$cxx" $target -std=$mode $warnings $includes -fsyntax-only "$source/tests/headers/NamespacedNames.cpp" ||
        { echo "FAIL: namespaced names as $mode ($kind)"; failed=1; }
    if [ -n "$rtd" ]; then
        # shellcheck disable=SC2086
        "$cxx" $target $rtd -std=$mode $warnings $includes -fsyntax-only "$source/tests/headers/Conventions.cpp" ||
            { echo "FAIL: calling conventions under $rtd as $mode ($kind)"; failed=1; }
    fi
done
[ $failed = 0 ] && echo "public headers: every compile held ($kind)"
exit $failed
