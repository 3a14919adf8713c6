#!/usr/bin/env bash
# Builds Ostrel in Release, installs it for the current user where Linux hosts look for
# plug-ins, and shows the analyser at work on a built-in demo signal.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/release"
demo="$root/ostrel-demo"

scripts/install-deps.sh

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel 2 --target Ostrel_VST3 Ostrel_LV2 Ostrel_Standalone ostrel-render

# Per user: the plug-ins into ~/.vst3 and ~/.lv2, the programs into ~/.local/bin, the desktop
# entry, icon and manual pages into ~/.local/share.
cmake --install "$build" --prefix "$HOME/.local"

echo
echo "== The analyser at work on its built-in demo signal (tones, a sweep and pink noise)"
"$HOME/.local/bin/ostrel-render" --out-dir "$demo"

echo
echo "Installed the Ostrel VST3 plug-in in $HOME/.vst3/Ostrel.vst3"
echo "Installed the Ostrel LV2 plug-in in  $HOME/.lv2/Ostrel.lv2"
echo "Rescan plug-ins in your host to find Ostrel (vendor Varnhold, category Analyzer)."
echo "Open the Standalone application with: $HOME/.local/bin/ostrel (or Ostrel in your desktop's menu)"
echo "Analyse your own file with:           $HOME/.local/bin/ostrel-render your-file.wav --out-dir results"
echo "The demo picture and levels are in:   $demo (demo.png, demo.csv)"
