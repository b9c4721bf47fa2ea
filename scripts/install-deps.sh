#!/usr/bin/env bash
# Installs the Debian packages a set of targets needs. Idempotent: installs only
# what is missing, and updates the package lists only when something is.
#
#   scripts/install-deps.sh [SET...]     no SET: every set
#
#   x86_64   the Linux x86-64 build, its tests, the benchmarks and the demo
#   i386     the Linux i386 trees (multiarch: adds the i386 architecture)
#   windows  the Windows x86 tree: mingw-w64, wine, clang/lld for the MSVC-ABI caller
#   tools    clang for the fuzzers and coverage, valgrind for the soak
set -euo pipefail

X86_64_PACKAGES=(
    g++ cmake make pkg-config
    libsfml-dev libopenal-dev libopenal1 libflac12 libvorbis0a libvorbisfile3 libvorbisenc2 libogg0
    libglew-dev libgl-dev libegl-dev libx11-dev libgl1-mesa-dri
    xvfb xauth
    sox libsox-fmt-all flac vorbis-tools
    libgtest-dev libbenchmark-dev rapidjson-dev nlohmann-json3-dev libsimdjson-dev libpng-dev
    python3 neovim
)
# An i386 library must match its amd64 twin's version exactly, so apt may
# upgrade a few amd64 packages on the way. No libclang-rt-19-dev:i386: the
# amd64 package already holds the i386 sanitizer runtimes, and installing the
# i386 one makes apt remove dozens of packages.
I386_PACKAGES=(
    g++-multilib lib32asan8 lib32ubsan1
    libsfml-dev:i386 libopenal-dev:i386 libopenal1:i386 libglew-dev:i386 libgl-dev:i386
    libegl-dev:i386 libx11-dev:i386 libgl1-mesa-dri:i386 libgtest-dev:i386
    libbenchmark-dev:i386 libpng-dev:i386
)
# The cross compiler (its dependencies are built from pinned sources by
# scripts/build-windows-deps.sh), wine (wine32 is an i386 package) to run the
# tests, and clang/lld for the test caller built with the MSVC ABI.
WINDOWS_PACKAGES=(
    g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32 clang-19 lld-19 llvm-19 xz-utils curl
)
TOOLS_PACKAGES=(clang-19 libclang-rt-19-dev valgrind)

sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(x86_64 i386 windows tools)

wanted=()
foreign=false
for set in "${sets[@]}"; do
    case $set in
        x86_64) wanted+=("${X86_64_PACKAGES[@]}") ;;
        i386) wanted+=("${X86_64_PACKAGES[@]}" "${I386_PACKAGES[@]}"); foreign=true ;;
        windows) wanted+=("${X86_64_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"); foreign=true ;;
        tools) wanted+=("${X86_64_PACKAGES[@]}" "${TOOLS_PACKAGES[@]}") ;;
        *) echo "install-deps: unknown set '$set' (x86_64, i386, windows, tools)" >&2; exit 2 ;;
    esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# i386 packages need the architecture first; the lists are updated below,
# since its packages are then missing.
if $foreign && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
fi

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
