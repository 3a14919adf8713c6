#!/usr/bin/env bash
# Packs the VST3 bundle of a Windows cross build into Ostrel-<VERSION>-windows-x64.zip, next to
# a read-me saying where the bundle goes and the licence (both with Windows line ends), then
# checks the zip: its listing is exactly those files and they unpack unchanged.
#
#   scripts/package-windows.sh [BUILD_DIR [OUT_DIR]]    (defaults: build/windows, BUILD_DIR)
#
# Reads BUILD_DIR only; scripts/test-windows.sh runs it after its tests pass.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${1:-$root/build/windows}"
out="${2:-$build}"
version=$(head -n 1 VERSION | tr -d '[:space:]')
bundle="$build/Ostrel_artefacts/Release/VST3/Ostrel.vst3"
dll="Ostrel.vst3/Contents/x86_64-win/Ostrel.vst3"

if [ ! -f "$build/Ostrel_artefacts/Release/VST3/$dll" ]; then
    echo "No Windows bundle in $build: build the Ostrel_VST3 target of the cross build first" >&2
    exit 1
fi

# The scratch folder is inside the output folder, so that the last move is a rename.
mkdir -p "$out"
scratch=$(mktemp -d -p "$out" .package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
stage="$scratch/stage"
mkdir -p "$stage"
cp -r "$bundle" "$stage/"
sed "s/@OSTREL_VERSION@/$version/g; s/\r*$/\r/" packaging/README-windows.txt > "$stage/README.txt"
sed 's/\r*$/\r/' LICENSE > "$stage/LICENSE.txt"

name="Ostrel-$version-windows-x64.zip"
final="$(cd "$out" && pwd)/$name"

# Made and checked in the scratch folder, then moved into place: a failed or interrupted run
# leaves no partial zip and keeps the previous one.
zip="$scratch/$name"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip README.txt LICENSE.txt Ostrel.vst3)

fail() {
    echo "FAIL: $*"
    exit 1
}

# The listing, directories left out, against the three files the zip must hold.
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
echo "$listing"
expected=$(printf '%s\n' LICENSE.txt README.txt "$dll" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds other files than README.txt, LICENSE.txt and $dll"

unpacked="$scratch/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
cmp -s "$unpacked/$dll" "$bundle/Contents/x86_64-win/Ostrel.vst3" || fail "the DLL in the zip differs from the built one"
grep -q "^Ostrel $version " "$unpacked/README.txt" || fail "README.txt does not name version $version"
grep -qF 'C:\Program Files\Common Files\VST3\' "$unpacked/README.txt" || fail "README.txt does not say where the bundle goes"
if grep -qv $'\r$' "$unpacked/README.txt" "$unpacked/LICENSE.txt"; then
    fail "README.txt or LICENSE.txt has lines without Windows line ends"
fi
mv -f "$zip" "$final"
echo "package: $final ($(stat -c %s "$final") bytes)"
echo "Windows zip ok: $name"
