#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks and demo need, for
# the three targets: Linux x86-64, Linux i386 (multiarch) and Windows x86
# (mingw-w64, tested under wine). Idempotent: installs only what is missing,
# and updates the package lists only when something is.
set -euo pipefail

PACKAGES=(
    g++ cmake make pkg-config
    libsfml-dev libopenal-dev libopenal1 libflac12 libvorbis0a libvorbisfile3 libvorbisenc2 libogg0
    libglew-dev libgl-dev libegl-dev libx11-dev libgl1-mesa-dri
    xvfb xauth
    sox libsox-fmt-all flac vorbis-tools
    libgtest-dev libbenchmark-dev rapidjson-dev nlohmann-json3-dev libpng-dev
    clang-19 libclang-rt-19-dev valgrind
    python3 neovim
)
# Linux i386. An i386 library must match its amd64 twin's version exactly, so
# apt may upgrade a few amd64 packages on the way. No libclang-rt-19-dev:i386:
# the amd64 package already holds the i386 sanitizer runtimes, and installing
# the i386 one makes apt remove dozens of packages.
I386_PACKAGES=(
    g++-multilib lib32asan8 lib32ubsan1
    libsfml-dev:i386 libopenal-dev:i386 libopenal1:i386 libglew-dev:i386 libgl-dev:i386
    libegl-dev:i386 libx11-dev:i386 libgl1-mesa-dri:i386 libgtest-dev:i386
    libbenchmark-dev:i386 libpng-dev:i386
)
# Windows x86: the cross compiler (its dependencies are built from pinned
# sources by scripts/build-windows-deps.sh), wine to run the tests, and
# clang/lld for the test caller built with the MSVC ABI.
WINDOWS_PACKAGES=(
    g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32 lld-19 llvm-19 xz-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# i386 packages (wine32 among them) need the architecture first; the lists are
# updated below, since its packages are then missing.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${PACKAGES[@]}" "${I386_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
