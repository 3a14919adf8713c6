#!/usr/bin/env bash
# Installs everything Ostrel needs to build and test on Debian 12, from Debian's packages.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang
    juce-modules-source libeigen3-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libjack-jackd2-dev jackd2
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
    libcurl4-openssl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    xvfb xauth x11-utils imagemagick xdotool lilv-utils liblilv-dev lv2-dev sordi
    dpkg-dev file lintian groff-base
    patch valgrind
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All build and test packages are installed."
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
# Through env, as sudo does not pass the caller's environment on: jackd2 asks a question
# (real-time priority) that is then answered with its default.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
