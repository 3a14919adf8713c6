#!/usr/bin/env bash
# Installs a built tree twice into a scratch folder, system-wide (staged with DESTDIR) and per
# user (a scratch HOME with the prefix ~/.local), and checks that the plug-ins and programs land
# where Linux hosts and shells look for them, and that scripts/uninstall-user.sh removes the
# per-user install and nothing else. Usage: check_layout.sh <build folder>
set -euo pipefail
build="$1"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

expect() {
    for path in "$@"; do
        # A glob names the bundle's architecture folder, whatever the machine.
        matches=( $path )
        if [ ! -e "${matches[0]}" ]; then
            echo "missing after install: $path"
            exit 1
        fi
    done
}

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr/local > "$scratch/system.log"
system="$scratch/stage/usr/local"
expect "$system/lib/vst3/Ostrel.vst3/Contents/*-linux/Ostrel.so" \
       "$system/lib/lv2/Ostrel.lv2/manifest.ttl" \
       "$system/bin/ostrel" \
       "$system/bin/ostrel-render" \
       "$system/share/applications/ostrel.desktop" \
       "$system/share/icons/hicolor/scalable/apps/ostrel.svg" \
       "$system/share/man/man1/ostrel-render.1"

home="$scratch/home"
mkdir -p "$home"
HOME="$home" cmake --install "$build" --prefix "$home/.local" > "$scratch/user.log"
cp "$build/install_manifest.txt" "$scratch/user-manifest.txt"
expect "$home/.vst3/Ostrel.vst3/Contents/*-linux/Ostrel.so" \
       "$home/.lv2/Ostrel.lv2/manifest.ttl" \
       "$home/.local/bin/ostrel" \
       "$home/.local/bin/ostrel-render" \
       "$home/.local/share/applications/ostrel.desktop" \
       "$home/.local/share/icons/hicolor/scalable/apps/ostrel.svg"

if [ -e "$home/.local/lib/vst3" ] || [ -e "$home/.local/lib/lv2" ]; then
    echo "a per-user install put plug-ins under ~/.local/lib, where hosts do not look"
    exit 1
fi

info=$(LV2_PATH="$home/.lv2" lv2info "https://varnhold.audio/plugins/ostrel")
grep -q "Name: *Ostrel" <<< "$info"
version=$("$home/.local/bin/ostrel-render" --version)
grep -q "^ostrel-render " <<< "$version"
# Removing the per-user install: every file it wrote (the install's manifest) and both bundles
# go; other programs' files in the same folders stay; a second run finds nothing to remove.
mkdir -p "$home/.lv2/Other.lv2"
touch "$home/.local/bin/other-tool" "$home/.local/share/applications/other.desktop"
HOME="$home" bash "$source_dir/scripts/uninstall-user.sh" > "$scratch/uninstall.log"
left=$( (cat "$scratch/user-manifest.txt"; echo "$home/.vst3/Ostrel.vst3"; echo "$home/.lv2/Ostrel.lv2"; echo "$home/.local/share/doc/ostrel") \
    | while read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done)
if [ -n "$left" ]; then
    echo "scripts/uninstall-user.sh left: $left"
    exit 1
fi
for path in "$home/.lv2/Other.lv2" "$home/.local/bin/other-tool" "$home/.local/share/applications/other.desktop"; do
    if [ ! -e "$path" ]; then
        echo "scripts/uninstall-user.sh removed $path, which is not Ostrel's"
        exit 1
    fi
done
again=$(HOME="$home" bash "$source_dir/scripts/uninstall-user.sh")
grep -q "^no per-user install of Ostrel" <<< "$again"
echo "install layout ok"
