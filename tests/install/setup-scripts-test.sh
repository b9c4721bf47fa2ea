#!/bin/sh
# The set-up scripts as a fresh machine meets them, with the package tools and
# the network replaced by recorders: which packages each target asks for, that
# only the cross targets add the i386 architecture, that the Windows
# dependency cache does not depend on where the clone is, and what a failed
# download says.
# usage: setup-scripts-test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hx-setup-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A machine with no package installed and no foreign architecture.
fakes="$work/bin"
mkdir -p "$fakes"
log="$work/log"
cat > "$fakes/dpkg" <<FAKE
#!/bin/sh
[ "\$1" = --print-foreign-architectures ] && exit 0
echo "dpkg \$*" >> "$log"
FAKE
cat > "$fakes/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat > "$fakes/apt-get" <<FAKE
#!/bin/sh
echo "apt-get \$*" >> "$log"
FAKE
printf '#!/bin/sh\necho 0\n' > "$fakes/id"
printf '#!/bin/sh\necho "curl $*" >> "%s"\nexit 22\n' "$log" > "$fakes/curl"
chmod +x "$fakes"/*

installs() {  # set... -> the log of what install-deps.sh did for them
    : > "$log"
    PATH="$fakes:$PATH" bash "$source/scripts/install-deps.sh" "$@" >/dev/null
    cat "$log"
}

out=$(installs x86_64)
echo "$out" | grep -q "^apt-get install .* libsfml-dev " || fail "x86_64 does not install the audio library: $out"
echo "$out" | grep -q "add-architecture" && fail "x86_64 adds the i386 architecture: $out"
for p in :i386 mingw wine clang lld valgrind; do
    echo "$out" | grep -q -- "$p" && fail "x86_64 installs $p: $out"
done
out=$(installs windows)
echo "$out" | grep -q "^dpkg --add-architecture i386" || fail "windows does not add the i386 architecture (wine32): $out"
echo "$out" | grep -q " wine32" || fail "windows does not install wine32: $out"
out=$(installs i386)
echo "$out" | grep -q " libsfml-dev:i386" || fail "i386 does not install the i386 audio library: $out"
out=$(installs)
for p in libsfml-dev libsfml-dev:i386 g++-mingw-w64-i686 clang-19 valgrind; do
    echo "$out" | grep -q " $p\( \|$\)" || fail "every set does not install $p: $out"
done
PATH="$fakes:$PATH" bash "$source/scripts/install-deps.sh" frob >/dev/null 2>&1 && fail "an unknown set is accepted"

# The targets a user runs ask for their sets only; make test for every one.
sets() {  # target -> the install-deps.sh calls make would run
    make -s -n -C "$source" "$1" 2>/dev/null | sed -n 's/.*scripts\/install-deps.sh *\([a-z0-9_ ]*\).*/[\1]/p' | sort -u | tr -d '\n'
}
for target in demo build check bench; do
    [ "$(sets $target)" = "[x86_64]" ] || fail "make $target asks for $(sets $target)"
done
[ "$(sets i386)" = "[i386]" ] || fail "make i386 asks for $(sets i386)"
[ "$(sets windows)" = "[windows]" ] || fail "make windows asks for $(sets windows)"
sets test | grep -q "\[\]" || fail "make test does not install every set: $(sets test)"

# Two clones in different folders, no mirror, no network: both stop at the
# first download with a message naming the file, its address and the way to
# give a mirror, and both chose the same cache folder.
for clone in a "b/deeper"; do
    mkdir -p "$work/$clone/scripts" "$work/$clone/cmake/toolchains"
    cp "$source/scripts/build-windows-deps.sh" "$work/$clone/scripts/"
    cp "$source/cmake/toolchains/windows-x86.cmake" "$work/$clone/cmake/toolchains/"
    if PATH="$fakes:$PATH" HX_DEPS_MIRROR= HX_WINDOWS_DEPS_CACHE="$work/cache" \
        bash "$work/$clone/scripts/build-windows-deps.sh" >/dev/null 2>"$work/err"; then
        fail "the dependency build succeeded without sources"
    fi
    grep -q "libogg_1.3.5.orig.tar.xz could not be downloaded from https://.*libogg_1.3.5.orig.tar.xz" "$work/err" ||
        fail "a failed download does not name the file and its address: $(cat "$work/err")"
    grep -q "HX_DEPS_MIRROR" "$work/err" || fail "a failed download does not say how to give a mirror"
done
[ "$(ls "$work/cache" | grep -c '^windows-deps-')" = 1 ] ||
    fail "two clones chose different dependency caches: $(ls "$work/cache")"
echo "set-up scripts: every check held"
