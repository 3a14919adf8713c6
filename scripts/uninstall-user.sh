#!/usr/bin/env bash
# Removes the per-user install that scripts/main.sh makes (cmake --install with the prefix
# ~/.local): the plug-ins in ~/.vst3 and ~/.lv2, the programs ostrel and ostrel-render in
# ~/.local/bin, and their desktop entry, icons, manual pages and documents in ~/.local/share.
# Nothing else is touched: the folders stay, and so do the Standalone's settings in
# ~/.config/Ostrel.settings (remove that file by hand to forget them). A packaged install
# (sudo apt remove ostrel) is not affected.
set -euo pipefail
home=${HOME:?HOME is not set}
share="$home/.local/share"

shopt -s nullglob
paths=(
    "$home/.vst3/Ostrel.vst3"
    "$home/.lv2/Ostrel.lv2"
    "$home/.local/bin/ostrel"
    "$home/.local/bin/ostrel-render"
    "$share/applications/ostrel.desktop"
    "$share"/icons/hicolor/*/apps/ostrel.png
    "$share"/icons/hicolor/*/apps/ostrel.svg
    "$share/man/man1/ostrel.1"
    "$share/man/man1/ostrel-render.1"
    "$share/doc/ostrel"
)

removed=0
for path in "${paths[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        rm -rf -- "$path"
        echo "removed $path"
        removed=$((removed + 1))
    fi
done

if [ "$removed" -eq 0 ]; then
    echo "no per-user install of Ostrel found under $home"
fi
