#!/usr/bin/env bash
# Installs what the Windows cross build and its Wine tests need on Debian 12: the mingw-w64
# toolchain, zlib for the target, Wine, Xvfb with Mesa's OpenGL, and a source-package entry for
# every binary entry in the apt sources, so that the build can fetch Debian's libpng and
# libjpeg-turbo sources (scripts/debian-source.sh).
set -euo pipefail

packages=(
    cmake ninja-build juce-modules-source libeigen3-dev dpkg-dev patch
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    wine wine64 xvfb xauth libgl1 libgl1-mesa-dri
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

# Source entries: one deb-src line or stanza for each deb one, added once.
src_list=/etc/apt/sources.list.d/ostrel-deb-src.sources
need_update=0
if ! grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    stanzas=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n '/^Types:.*\bdeb\b/,/^$/p' \
              | sed 's/^Types:.*$/Types: deb-src/')
    lines=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' || true)
    if [ -n "$stanzas" ]; then
        echo "Adding source entries in $src_list"
        printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$src_list" > /dev/null
    fi
    if [ -n "$lines" ]; then
        echo "Adding source entries in ${src_list%.sources}.list"
        printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee "${src_list%.sources}.list" > /dev/null
    fi
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "All Windows build and test packages are installed."
fi
