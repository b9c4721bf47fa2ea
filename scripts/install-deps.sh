#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks and demo need.
# Idempotent: installs only what is missing, and updates the package lists
# only when something is.
set -euo pipefail

PACKAGES=(
    g++ cmake make pkg-config
    libsfml-dev libopenal-dev libopenal1 libflac12 libvorbis0a libvorbisfile3 libvorbisenc2 libogg0
    libglew-dev libgl-dev libegl-dev libx11-dev libgl1-mesa-dri
    xvfb xauth
    sox libsox-fmt-all flac vorbis-tools
    libgtest-dev libbenchmark-dev rapidjson-dev nlohmann-json3-dev libpng-dev
    clang-19 libclang-rt-19-dev valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
