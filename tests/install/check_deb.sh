#!/usr/bin/env bash
# Makes the Debian package from a built tree (cpack -G DEB), checks it with lintian (an error
# fails, warnings are shown), unpacks it into a scratch root with dpkg -x and runs what it holds
# from there: lv2info and lv2_validate on the LV2 bundle, the host-level tests' scan and audio checks on the VST3
# bundle (when ostrel_host_tests is built) and ostrel-render --version. The package stays in the
# build folder. Usage: check_deb.sh <build folder with the plug-in formats, Standalone and
# ostrel-render built>
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(head -n 1 "$source_dir/VERSION" | tr -d '[:space:]')
arch=$(dpkg --print-architecture)
deb="$build/ostrel_${version}_${arch}.deb"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

for tool in cpack dpkg-shlibdeps file lintian lv2ls lv2info lv2_validate sord_validate identify; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done

rm -f "$deb"
if ! (cd "$build" && cpack --config CPackConfig.cmake -G DEB > "$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log"
    fail "cpack could not make the package"
fi
[ -f "$deb" ] || fail "cpack made no $deb"
echo "package: $deb ($(stat -c %s "$deb") bytes)"

echo "-- lintian"
lintian_status=0
lintian --fail-on error --display-info "$deb" > "$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$scratch/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors (status $lintian_status)"

echo "-- control fields"
for pair in "Package=ostrel" "Version=$version" "Architecture=$arch" "Section=sound" "Priority=optional"; do
    value=$(dpkg-deb --field "$deb" "${pair%%=*}")
    [ "$value" = "${pair#*=}" ] || fail "${pair%%=*} is '$value', expected '${pair#*=}'"
done
# Worked out by dpkg-shlibdeps from what the binaries link: the C library for all, ALSA for the
# Standalone's audio, OpenGL for the window.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
depended=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<< "$depends")
for library in libc6 libasound2 libgl1 libstdc++6; do
    grep -qxF "$library" <<< "$depended" || fail "Depends does not name $library"
done
# The Standalone opens the JACK library at run time, where a JACK server runs; the package must
# not pull a JACK server or library in.
if grep -qi jack <<< "$depended"; then
    fail "Depends names JACK: $(grep -i jack <<< "$depended" | tr '\n' ' ')"
fi

echo "-- contents, unpacked into a scratch root"
root="$scratch/root"
dpkg -x "$deb" "$root"
expected=(
    "usr/lib/vst3/Ostrel.vst3/Contents/$(uname -m)-linux/Ostrel.so"
    usr/lib/lv2/Ostrel.lv2/manifest.ttl
    usr/bin/ostrel
    usr/bin/ostrel-render
    usr/share/applications/ostrel.desktop
    usr/share/icons/hicolor/256x256/apps/ostrel.png
    usr/share/icons/hicolor/scalable/apps/ostrel.svg
    usr/share/man/man1/ostrel.1.gz
    usr/share/man/man1/ostrel-render.1.gz
    usr/share/doc/ostrel/copyright
    usr/share/doc/ostrel/changelog.gz
    usr/share/doc/ostrel/README.md
)
for path in "${expected[@]}"; do
    [ -f "$root/$path" ] || fail "the package holds no /$path"
done
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr; cd "$root/usr" && find . -mindepth 1 -maxdepth 1 ! -name bin ! -name lib ! -name share)
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/lib and /usr/share: $outside"

# The desktop entry starts the program and shows the icon that the package holds.
grep -qx "Exec=ostrel" "$root/usr/share/applications/ostrel.desktop" || fail "the desktop entry does not run ostrel"
grep -qx "Icon=ostrel" "$root/usr/share/applications/ostrel.desktop" || fail "the desktop entry does not show the ostrel icon"
icon_size=$(identify -format "%wx%h" "$root/usr/share/icons/hicolor/256x256/apps/ostrel.png")
[ "$icon_size" = "256x256" ] || fail "the 256x256 icon is $icon_size"

echo "-- the LV2 plug-in as lv2info finds it in the scratch root"
export LV2_PATH="$root/usr/lib/lv2"
uris=$(lv2ls)
[ "$(wc -l <<< "$uris")" -eq 1 ] && [ -n "$uris" ] || fail "lv2ls finds '$uris' in the scratch root, not one plug-in"
info=$(lv2info "$uris")
grep -qE "^[[:space:]]*Name:[[:space:]]+Ostrel$" <<< "$info" || fail "lv2info shows no plug-in named Ostrel"
grep -qE "^[[:space:]]*Binary:[[:space:]]+file://$root/usr/lib/lv2/Ostrel.lv2/libOstrel.so$" <<< "$info" \
    || fail "lv2info does not name the unpacked libOstrel.so as the binary"

echo "-- the LV2 description as lv2_validate checks it against the LV2 specification"
bundle="$root/usr/lib/lv2/Ostrel.lv2"
validate_status=0
(cd "$bundle" && lv2_validate ./*.ttl) > "$scratch/lv2_validate.log" 2>&1 || validate_status=$?
grep -v "^Skipping file" "$scratch/lv2_validate.log" || true
[ "$validate_status" -eq 0 ] && grep -q "^Found 0 errors" "$scratch/lv2_validate.log" \
    || fail "lv2_validate finds errors in the LV2 description (status $validate_status)"

echo "-- the VST3 plug-in from the scratch root, loaded and run by the host-level tests"
host_tests="$build/ostrel_host_tests"
if [ -x "$host_tests" ]; then
    "$host_tests" --gtest_brief=1 \
        --gtest_filter='Host.ScanShowsTheIdentity:Host.AudioPassesBitExactAtSeveralRatesAndBlockSizes' \
        "$root/usr/lib/vst3/Ostrel.vst3" || fail "the packaged VST3 plug-in fails the host-level tests"
else
    echo "skipped: $host_tests is not built"
fi

echo "-- ostrel-render from the scratch root"
reported=$("$root/usr/bin/ostrel-render" --version)
echo "$reported"
[ "$reported" = "ostrel-render $version" ] || fail "ostrel-render --version prints '$reported', expected 'ostrel-render $version'"

echo "Debian package ok: $(basename "$deb")"
