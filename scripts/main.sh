#!/usr/bin/env bash
# Builds Ostrel in Release and installs the plug-in where Linux hosts look for it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/release"

scripts/install-deps.sh

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel 2 --target Ostrel_VST3 Ostrel_LV2 Ostrel_Standalone

artefacts="$build/Ostrel_artefacts/Release"
vst3_dir="${HOME}/.vst3"
lv2_dir="${HOME}/.lv2"
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/Ostrel.vst3" "$lv2_dir/Ostrel.lv2"
cp -r "$artefacts/VST3/Ostrel.vst3" "$vst3_dir/"
cp -r "$artefacts/LV2/Ostrel.lv2" "$lv2_dir/"

echo
echo "Installed the Ostrel VST3 plug-in in $vst3_dir/Ostrel.vst3"
echo "Installed the Ostrel LV2 plug-in in  $lv2_dir/Ostrel.lv2"
echo "The Standalone application is $artefacts/Standalone/Ostrel"
echo "Rescan plug-ins in your host to find Ostrel (vendor Varnhold, category Analyzer)."
